// The eleven cars: one shape per kind of car, at the model paths the game loads.
#include "models/cars.h"

namespace assetgen {

// Builds the list of car designs from fixed numbers and returns it by value, so each call makes a
// fresh list that the caller owns. Every block creates its own CarDesign, overwrites some of its
// fields and appends it. A field that a block does not set therefore keeps the CarDesign default,
// and nothing carries over from the car before. The generator's main walks the list and hands each
// design to writeCarModel with the output root. The position in the list is the car number, so the
// blocks must keep their order and a new car belongs at the end.
std::vector<CarDesign> carDesigns() {
    // The same rules hold in every block. Each curve is a list of pairs whose first number, the
    // station, rises from 0 at the tail to 1 at the nose. The cabin marks ascend in the order
    // rearBase, roofRear, roofFront, screenBase, hoodStart, hoodEnd. Edit curves and marks
    // together, because moving one alone leaves the marks pointing at a different part of the
    // roofline.
    std::vector<CarDesign> cars;
    {  // 0: grand tourer, long bonnet and a fastback.
        CarDesign c;
        c.path = "ASTON/ruvozar_VELTRA";
        c.label = "VELTRA_GT";
        c.length = 4.65f, c.width = 1.92f;
        // The peak, 1.28 at station 0.45, falls between roofRear 0.40 and roofFront 0.56. The pair
        // at 0.66 sits exactly on screenBase, where the roofline has come down to 1.0.
        c.top = {{0, 0.74f}, {0.04f, 0.92f}, {0.12f, 0.98f}, {0.16f, 1.0f}, {0.34f, 1.22f}, {0.45f, 1.28f}, {0.55f, 1.27f},
                 {0.66f, 1.0f}, {0.72f, 0.93f}, {0.9f, 0.86f}, {0.97f, 0.76f}, {1, 0.62f}};
        // The belt ends just below the top curve at both tips, here 0.7 against 0.74 at the tail
        // and 0.6 against 0.62 at the nose. All the cars keep this order at their ends, so lower
        // the belt too when lowering a tip.
        c.belt = {{0, 0.7f}, {0.06f, 0.9f}, {0.2f, 0.94f}, {0.45f, 0.92f}, {0.66f, 0.9f}, {0.85f, 0.83f}, {0.97f, 0.72f}, {1, 0.6f}};
        c.bottom = {{0, 0.4f}, {0.05f, 0.26f}, {0.12f, 0.2f}, {0.9f, 0.2f}, {0.97f, 0.26f}, {1, 0.34f}};
        // These values are shares of the body width, not metres: none of the cars goes above 1.0,
        // although their widths run from 1.78 to 1.96 and down to 1.7.
        c.halfWidth = {{0, 0.92f}, {0.2f, 1.0f}, {0.5f, 0.97f}, {0.8f, 1.0f}, {1, 0.9f}};
        c.rearBase = 0.16f, c.roofRear = 0.40f, c.roofFront = 0.56f, c.screenBase = 0.66f;
        // The axles are also stations. Here they are 0.62 apart, which over a length of 4.65 gives
        // a wheelbase of about 2.88.
        c.tRearAxle = 0.18f, c.tFrontAxle = 0.8f;
        c.hoodStart = 0.7f, c.hoodEnd = 0.9f;
        c.rim = 1;
        c.headlightStyle = 1;
        c.tailStyle = 1;
        c.exhausts = 4;
        cars.push_back(c);
    }
    {  // 1: front-engined brute with side pipes and a double-bubble roof.
        CarDesign c;
        c.path = "VIPER/viper_fbx";
        c.label = "VIPERA_RT";
        c.length = 4.45f, c.width = 1.94f;
        c.top = {{0, 0.8f}, {0.05f, 0.95f}, {0.1f, 0.98f}, {0.14f, 1.0f}, {0.26f, 1.18f}, {0.34f, 1.21f}, {0.44f, 1.2f},
                 {0.54f, 0.96f}, {0.62f, 0.88f}, {0.85f, 0.82f}, {0.96f, 0.7f}, {1, 0.56f}};
        c.belt = {{0, 0.76f}, {0.08f, 0.93f}, {0.2f, 0.95f}, {0.45f, 0.9f}, {0.6f, 0.86f}, {0.85f, 0.8f}, {0.96f, 0.66f}, {1, 0.54f}};
        c.bottom = {{0, 0.36f}, {0.05f, 0.22f}, {0.92f, 0.18f}, {1, 0.3f}};
        c.halfWidth = {{0, 0.9f}, {0.2f, 1.0f}, {0.45f, 0.92f}, {0.8f, 1.0f}, {1, 0.86f}};
        // Lower tumble values go with the low coupes and higher ones with the tall cabins: 0.64
        // here for a peak of 1.21, but 0.8 on car 3 for a peak of 1.42.
        c.tumble = 0.64f;
        c.rearBase = 0.14f, c.roofRear = 0.3f, c.roofFront = 0.44f, c.screenBase = 0.54f;
        c.tRearAxle = 0.19f, c.tFrontAxle = 0.81f;
        c.fenderBulge = 0.05f;
        // The two cars with this flag, this one and the hot rod, leave the exhausts field at its
        // default instead of setting a count.
        c.sideExhaust = true;
        c.hoodStart = 0.6f, c.hoodEnd = 0.9f;
        c.headlightStyle = 1;
        c.rim = 0;
        cars.push_back(c);
    }
    {  // 2: wedge-nosed sports coupe with a cut-off tail.
        CarDesign c;
        c.path = "CORVETTE/corvette_fbx";
        c.label = "CORSA_Z";
        c.length = 4.5f, c.width = 1.88f;
        // The wedge comes from the ends of this curve: 0.9 at the tail against 0.5 at the nose.
        // The belt follows it down from 0.86 to 0.48.
        c.top = {{0, 0.9f}, {0.04f, 0.98f}, {0.13f, 1.0f}, {0.26f, 1.16f}, {0.36f, 1.22f}, {0.48f, 1.21f}, {0.6f, 0.92f},
                 {0.7f, 0.83f}, {0.9f, 0.72f}, {0.98f, 0.6f}, {1, 0.5f}};
        c.belt = {{0, 0.86f}, {0.08f, 0.94f}, {0.3f, 0.93f}, {0.6f, 0.85f}, {0.8f, 0.76f}, {0.95f, 0.62f}, {1, 0.48f}};
        c.bottom = {{0, 0.35f}, {0.05f, 0.22f}, {0.9f, 0.18f}, {1, 0.3f}};
        c.halfWidth = {{0, 0.94f}, {0.2f, 1.0f}, {0.5f, 0.96f}, {0.8f, 0.98f}, {1, 0.8f}};
        c.rearBase = 0.13f, c.roofRear = 0.33f, c.roofFront = 0.5f, c.screenBase = 0.6f;
        c.tRearAxle = 0.2f, c.tFrontAxle = 0.8f;
        c.hoodStart = 0.64f, c.hoodEnd = 0.88f;
        c.exhausts = 4;
        c.headlightStyle = 1;
        c.tailStyle = 0;
        c.rim = 2;
        cars.push_back(c);
    }
    {  // 3: four-door muscle saloon, upright glass and a long boot.
        CarDesign c;
        c.path = "HOLDEN/holden_fbx";
        c.label = "HOLM_SS";
        c.length = 4.9f, c.width = 1.9f;
        // The upright windscreen is the drop from 1.42 at 0.58 to 1.05 at 0.66. Over a length of
        // 4.9 that is 0.37 down in 0.39 along, about 43 degrees, while car 0 falls 0.27 in 0.51,
        // about 28 degrees.
        c.top = {{0, 0.86f}, {0.04f, 0.96f}, {0.18f, 0.99f}, {0.22f, 1.02f}, {0.32f, 1.38f}, {0.38f, 1.42f}, {0.58f, 1.42f},
                 {0.66f, 1.05f}, {0.72f, 0.98f}, {0.9f, 0.95f}, {0.97f, 0.86f}, {1, 0.74f}};
        c.belt = {{0, 0.84f}, {0.06f, 0.95f}, {0.3f, 0.97f}, {0.6f, 0.96f}, {0.85f, 0.92f}, {0.97f, 0.84f}, {1, 0.72f}};
        c.bottom = {{0, 0.4f}, {0.06f, 0.26f}, {0.9f, 0.24f}, {1, 0.36f}};
        c.halfWidth = {{0, 0.96f}, {0.2f, 1.0f}, {0.8f, 1.0f}, {1, 0.95f}};
        c.tumble = 0.8f;
        c.rearBase = 0.22f, c.roofRear = 0.36f, c.roofFront = 0.59f, c.screenBase = 0.68f;
        c.tRearAxle = 0.2f, c.tFrontAxle = 0.8f;
        c.hoodStart = 0.72f, c.hoodEnd = 0.92f;
        c.rim = 3;
        c.headlightStyle = 0;
        c.tailStyle = 1;
        cars.push_back(c);
    }
    {  // 4: long-bonnet gullwing grand tourer.
        CarDesign c;
        c.path = "SLS/sls_fbx";
        c.label = "SILVERWING";
        c.length = 4.64f, c.width = 1.94f;
        c.top = {{0, 0.86f}, {0.04f, 0.97f}, {0.1f, 1.02f}, {0.22f, 1.22f}, {0.3f, 1.26f}, {0.38f, 1.25f}, {0.5f, 0.96f},
                 {0.58f, 0.9f}, {0.85f, 0.84f}, {0.97f, 0.72f}, {1, 0.6f}};
        c.belt = {{0, 0.82f}, {0.06f, 0.95f}, {0.2f, 0.96f}, {0.45f, 0.91f}, {0.7f, 0.86f}, {0.95f, 0.74f}, {1, 0.58f}};
        c.bottom = {{0, 0.36f}, {0.05f, 0.22f}, {0.92f, 0.2f}, {1, 0.3f}};
        c.halfWidth = {{0, 0.9f}, {0.2f, 1.0f}, {0.5f, 0.96f}, {0.8f, 1.0f}, {1, 0.88f}};
        c.tumble = 0.68f;
        c.rearBase = 0.1f, c.roofRear = 0.27f, c.roofFront = 0.39f, c.screenBase = 0.5f;
        // The front axle sits further back than on the other cars, which leaves a quarter of the
        // length ahead of it. With screenBase at 0.5 the whole front half is bonnet and nose.
        c.tRearAxle = 0.17f, c.tFrontAxle = 0.75f;
        c.hoodStart = 0.55f, c.hoodEnd = 0.88f;
        c.rim = 0;
        c.headlightStyle = 1;
        c.tailStyle = 1;
        cars.push_back(c);
    }
    {  // 5: short rally hatch with box flares.
        CarDesign c;
        c.path = "CITROEN/CITROEN";
        c.label = "CITRA_R";
        c.length = 3.95f, c.width = 1.82f;
        // The steep tailgate comes from the crowded first pairs: the roofline climbs from 1.0 to
        // 1.42 within 0.12 of a 3.95 length, or about 0.47. Hence rearBase and roofRear are only
        // 0.06 apart.
        c.top = {{0, 1.0f}, {0.03f, 1.1f}, {0.07f, 1.32f}, {0.12f, 1.42f}, {0.6f, 1.44f}, {0.74f, 1.05f}, {0.8f, 0.98f},
                 {0.95f, 0.9f}, {1, 0.72f}};
        c.belt = {{0, 0.9f}, {0.05f, 0.94f}, {0.4f, 0.92f}, {0.75f, 0.9f}, {0.95f, 0.84f}, {1, 0.66f}};
        c.bottom = {{0, 0.44f}, {0.05f, 0.28f}, {0.92f, 0.26f}, {1, 0.36f}};
        c.halfWidth = {{0, 0.95f}, {0.2f, 1.0f}, {0.8f, 1.0f}, {1, 0.94f}};
        c.tumble = 0.8f;
        c.rearBase = 0.05f, c.roofRear = 0.11f, c.roofFront = 0.6f, c.screenBase = 0.74f;
        c.tRearAxle = 0.17f, c.tFrontAxle = 0.83f;
        c.wheelR = 0.32f;
        // This is the largest bulge set in the list; the other cars that set one use 0.03 or 0.05.
        c.fenderBulge = 0.07f;
        c.hoodStart = 0.78f, c.hoodEnd = 0.94f;
        c.rim = 2;
        c.exhausts = 1;
        c.headlightStyle = 0;
        c.tailStyle = 0;
        cars.push_back(c);
    }
    {  // 6: open two-seat roadster with roll hoops.
        CarDesign c;
        c.path = "BMWZ4GT/Z4_FBX";
        c.label = "ZETA_GT";
        c.length = 4.25f, c.width = 1.9f;
        // There is no roof hump in this curve: it peaks at 0.98 and is already falling between
        // roofRear and roofFront. Clearing openTop alone would leave the cabin marks without a
        // roof height to go with them, so a closed version needs new pairs here as well.
        c.top = {{0, 0.82f}, {0.05f, 0.94f}, {0.2f, 0.98f}, {0.3f, 0.97f}, {0.5f, 0.93f}, {0.62f, 0.9f}, {0.85f, 0.84f},
                 {0.96f, 0.72f}, {1, 0.58f}};
        c.belt = {{0, 0.78f}, {0.06f, 0.92f}, {0.3f, 0.94f}, {0.6f, 0.88f}, {0.85f, 0.82f}, {0.96f, 0.7f}, {1, 0.56f}};
        c.bottom = {{0, 0.34f}, {0.05f, 0.2f}, {0.92f, 0.18f}, {1, 0.28f}};
        c.halfWidth = {{0, 0.92f}, {0.2f, 1.0f}, {0.5f, 0.95f}, {0.8f, 1.0f}, {1, 0.88f}};
        c.openTop = true;
        c.rearBase = 0.3f, c.roofRear = 0.36f, c.roofFront = 0.5f, c.screenBase = 0.56f;
        c.tRearAxle = 0.18f, c.tFrontAxle = 0.79f;
        c.hoodStart = 0.62f, c.hoodEnd = 0.9f;
        c.fenderBulge = 0.03f;
        c.rim = 1;
        c.headlightStyle = 1;
        c.tailStyle = 1;
        cars.push_back(c);
    }
    {  // 7: mid-engined supercar, cab forward and very low.
        CarDesign c;
        c.path = "FERRARI/ferrari_fbx";
        c.label = "FERRO_12";
        c.length = 4.55f, c.width = 1.96f;
        c.top = {{0, 0.92f}, {0.04f, 1.0f}, {0.12f, 1.03f}, {0.3f, 1.07f}, {0.4f, 1.13f}, {0.5f, 1.15f}, {0.58f, 1.12f},
                 {0.68f, 0.86f}, {0.78f, 0.76f}, {0.92f, 0.66f}, {0.98f, 0.56f}, {1, 0.46f}};
        c.belt = {{0, 0.88f}, {0.06f, 0.97f}, {0.3f, 0.97f}, {0.5f, 0.86f}, {0.7f, 0.76f}, {0.9f, 0.64f}, {1, 0.44f}};
        c.bottom = {{0, 0.32f}, {0.05f, 0.18f}, {0.92f, 0.16f}, {1, 0.26f}};
        c.halfWidth = {{0, 0.94f}, {0.2f, 1.0f}, {0.5f, 0.93f}, {0.8f, 0.98f}, {1, 0.82f}};
        c.tumble = 0.62f;
        // The cabin starts late, at 0.3, and the rear axle at 0.2 lies under the deck behind it.
        // That deck is the space that makes the car read as mid-engined.
        c.rearBase = 0.3f, c.roofRear = 0.44f, c.roofFront = 0.58f, c.screenBase = 0.7f;
        c.tRearAxle = 0.2f, c.tFrontAxle = 0.8f;
        c.hoodStart = 0.76f, c.hoodEnd = 0.94f;
        c.fenderBulge = 0.05f;
        c.exhausts = 3;
        c.headlightStyle = 1;
        c.tailStyle = 0;
        c.rim = 0;
        cars.push_back(c);
    }
    {  // 8: rally saloon with a bonnet scoop and wide arches.
        CarDesign c;
        c.path = "SUBARUGT/subaru_fbx";
        c.label = "SUBRA_STI";
        c.length = 4.45f, c.width = 1.82f;
        c.top = {{0, 0.92f}, {0.04f, 1.02f}, {0.16f, 1.04f}, {0.2f, 1.06f}, {0.32f, 1.42f}, {0.38f, 1.46f}, {0.6f, 1.45f},
                 {0.7f, 1.06f}, {0.75f, 1.0f}, {0.92f, 0.96f}, {0.98f, 0.86f}, {1, 0.74f}};
        c.belt = {{0, 0.88f}, {0.06f, 1.0f}, {0.3f, 1.0f}, {0.6f, 0.99f}, {0.85f, 0.95f}, {0.97f, 0.86f}, {1, 0.72f}};
        // The underside never drops below 0.28, against 0.16 on car 7, which gives the rally car
        // its ride height.
        c.bottom = {{0, 0.46f}, {0.06f, 0.3f}, {0.9f, 0.28f}, {1, 0.4f}};
        c.halfWidth = {{0, 0.95f}, {0.2f, 1.0f}, {0.8f, 1.0f}, {1, 0.93f}};
        c.tumble = 0.78f;
        c.rearBase = 0.2f, c.roofRear = 0.36f, c.roofFront = 0.6f, c.screenBase = 0.7f;
        c.tRearAxle = 0.2f, c.tFrontAxle = 0.8f;
        c.fenderBulge = 0.05f;
        c.hoodStart = 0.74f, c.hoodEnd = 0.92f;
        c.rim = 1;
        c.exhausts = 1;
        c.headlightStyle = 0;
        c.tailStyle = 0;
        cars.push_back(c);
    }
    {  // 9: compact hot hatch.
        CarDesign c;
        c.path = "HONDA/honda_fbx";
        c.label = "HONO_TYPE";
        c.length = 4.2f, c.width = 1.78f;
        // The tail slopes more gently than on the other hatch, car 5: from 0.95 to 1.34 over 0.2
        // of a 4.2 length, or 0.84.
        c.top = {{0, 0.95f}, {0.03f, 1.05f}, {0.08f, 1.18f}, {0.2f, 1.34f}, {0.3f, 1.38f}, {0.55f, 1.36f}, {0.68f, 1.0f},
                 {0.75f, 0.93f}, {0.92f, 0.86f}, {0.98f, 0.76f}, {1, 0.64f}};
        c.belt = {{0, 0.9f}, {0.05f, 0.98f}, {0.3f, 0.96f}, {0.6f, 0.93f}, {0.85f, 0.88f}, {0.97f, 0.78f}, {1, 0.62f}};
        c.bottom = {{0, 0.4f}, {0.05f, 0.26f}, {0.92f, 0.22f}, {1, 0.32f}};
        c.halfWidth = {{0, 0.94f}, {0.2f, 1.0f}, {0.8f, 1.0f}, {1, 0.9f}};
        c.tumble = 0.76f;
        c.rearBase = 0.06f, c.roofRear = 0.24f, c.roofFront = 0.56f, c.screenBase = 0.68f;
        c.tRearAxle = 0.17f, c.tFrontAxle = 0.82f;
        c.wheelR = 0.32f;
        c.hoodStart = 0.74f, c.hoodEnd = 0.93f;
        c.rim = 1;
        c.exhausts = 1;
        c.headlightStyle = 1;
        c.tailStyle = 1;
        cars.push_back(c);
    }
    {  // 10: hot rod: chopped roof, open front wheels, fat rear tyres.
        CarDesign c;
        c.path = "hotrod/hotrod_fbx";
        c.label = "HOT_ROD";
        c.length = 4.1f, c.width = 1.7f;
        c.top = {{0, 0.9f}, {0.03f, 1.02f}, {0.1f, 1.06f}, {0.14f, 1.1f}, {0.2f, 1.34f}, {0.26f, 1.38f}, {0.42f, 1.38f},
                 {0.47f, 1.12f}, {0.52f, 1.06f}, {0.9f, 1.02f}, {0.97f, 0.98f}, {1, 0.86f}};
        c.belt = {{0, 0.86f}, {0.05f, 1.0f}, {0.3f, 1.04f}, {0.5f, 1.02f}, {0.9f, 0.98f}, {1, 0.84f}};
        c.bottom = {{0, 0.5f}, {0.05f, 0.42f}, {0.5f, 0.38f}, {0.7f, 0.44f}, {1, 0.5f}};
        // The body narrows sharply between 0.46 and 0.56, just ahead of the cabin, so that the
        // front wheels stand clear of it. At the nose the half width is 0.36 of 0.85, about 0.31.
        c.halfWidth = {{0, 0.82f}, {0.12f, 0.95f}, {0.46f, 0.9f}, {0.56f, 0.5f}, {0.8f, 0.42f}, {1, 0.36f}};
        c.tumble = 0.85f;
        c.rearBase = 0.14f, c.roofRear = 0.22f, c.roofFront = 0.43f, c.screenBase = 0.5f;
        c.tRearAxle = 0.17f, c.tFrontAxle = 0.86f;
        // Only this car sets separate rear wheel sizes. The rear tyres are 0.1 larger in radius
        // and a little over twice as wide as the front ones.
        c.wheelR = 0.3f, c.wheelW = 0.18f, c.rearWheelR = 0.4f, c.rearWheelW = 0.38f;
        // The front wheels need their own sideways position because the body is so narrow here.
        // Near the front axle the body's half width is about 0.34, so a wheel centred at 0.72 and
        // 0.18 wide starts at 0.63 and leaves a visible gap.
        c.frontWheelX = 0.72f;
        c.hoodStart = 0.56f, c.hoodEnd = 0.9f;
        c.headlightStyle = 2;
        c.tailStyle = 0;
        c.rim = 4;
        c.sideExhaust = true;
        cars.push_back(c);
    }
    return cars;
}

}  // namespace assetgen
