// Portraits for the rival ladder: sixteen invented drivers and the player, drawn from a
// seed each (skin, hair, suit, glasses, beard), so no two look alike.
#include <cmath>
#include <cstdio>

#include "pictures/pictures.h"
#include "pictures/widgets.h"

namespace assetgen {

namespace {

// Paints a 256-pixel portrait as a stack of filled shapes, then saves sixteen rivals and the
// player. The seed is hashed once and pick draws from that hash to choose colours, hair, glasses
// or beard. Later fills cover earlier ones, so the order from backdrop to suit, neck, head, hair
// and features matters. Shapes are signed distances, negative inside: max intersects two shapes,
// and fabs(d) - w keeps an outline.
Image face(int seed, bool player) {
    const int S = 256;
    Image img(S, S);
    std::uint32_t h = hash32(static_cast<std::uint32_t>(seed) * 2654435761U + 17);
    // Rehashes h before taking the remainder, so each call depends on those before it. Adding,
    // removing or reordering a call changes the later choices for existing seeds.
    auto pick = [&](int n) {
        h = hash32(h);
        return static_cast<int>(h % static_cast<std::uint32_t>(n));
    };
    // The pick arguments below repeat these table lengths by hand, so a table that changes size
    // needs its pick changed too.
    const Color skins[] = {hex(0xf1c9a5), hex(0xe0ac7e), hex(0xc68642), hex(0x8d5524), hex(0xffdbac), hex(0xb07b4f)};
    const Color hairs[] = {hex(0x1b1410), hex(0x4a2c17), hex(0xa8652b), hex(0xd9b25c), hex(0x8c8c8c), hex(0x2b1b40)};
    const Color suits[] = {hex(0xc62828), hex(0x1565c0), hex(0x2e7d32), hex(0xf9a825), hex(0x6a1b9a), hex(0x37474f), hex(0xef6c00)};
    const Color backs[] = {hex(0x263238), hex(0x1a237e), hex(0x3e2723), hex(0x004d40), hex(0x311b92), hex(0x212121)};
    // The player's suit and backdrop are fixed and skip their draws, so hairStyle comes from the
    // third draw here but the fifth for a rival.
    Color skin = skins[pick(6)], hair = hairs[pick(6)], suit = player ? hex(0xff6a1e) : suits[pick(7)], back = player ? hex(0x0d47a1) : backs[pick(6)];
    int hairStyle = pick(5), extra = pick(4);
    float c = S * 0.5f;
    img.fill([&](float x, float y) { return sdRoundRect(x, y, c, c, 124, 124, 28); }, Radial{{c, 90}, 220, scaleRgb(back, 1.6f), back});
    // Shoulders in a racing suit with a stripe.
    img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, 330, 120), sdRoundRect(x, y, c, c, 124, 124, 28)); },
             Linear{{0, 210}, {0, 256}, scaleRgb(suit, 1.2f), scaleRgb(suit, 0.7f)});
    // The stripe's box spans y 200 to 280; the max trims it to the shoulder circle, whose top is
    // at 330 - 120 = 210, and to the card.
    img.fill([&](float x, float y) {
        return std::max({sdRoundRect(x, y, c, 240, 14, 40, 2), sdCircle(x, y, c, 330, 120), sdRoundRect(x, y, c, c, 124, 124, 28)});
    },
             Solid{withAlpha(hex(0xffffff), 0.8f)});
    img.fill([&](float x, float y) { return sdRoundRect(x, y, c, 196, 22, 26, 8); }, Solid{scaleRgb(skin, 0.85f)});
    // Hair behind the head (long styles).
    if (hairStyle == 3) img.fill([&](float x, float y) { return sdRoundRect(x, y, c, 130, 62, 78, 40); }, Solid{hair});
    // Head and ears.
    for (float side : {-1.0f, 1.0f}) img.fill([&](float x, float y) { return sdCircle(x, y, c + side * 56, 126, 13); }, Solid{scaleRgb(skin, 0.92f)});
    // An ellipse 56 wide and 70 high from its centre. Multiplying by 56 turns the normalised
    // distance back into roughly pixels, so the edge stays about as sharp as the other shapes'.
    img.fill([&](float x, float y) {
        float dx = (x - c) / 56, dy = (y - 120) / 70;
        return (std::sqrt(dx * dx + dy * dy) - 1) * 56;
    },
             Radial{{c - 10, 100}, 90, scaleRgb(skin, 1.08f), scaleRgb(skin, 0.88f)});
    // Hair on top.
    if (hairStyle == 0 || hairStyle == 3)
        img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, 112, 60), y - 88 + 0.3f * std::fabs(x - c) * 0.2f); }, Solid{hair});
    else if (hairStyle == 1)
        img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c + 8, 105, 60), y - 92); }, Solid{hair});
    else if (hairStyle == 2)
        img.fill([&](float x, float y) { return sdRoundRect(x, y, c, 62, 12, 22, 8); }, Solid{hair});
    else {
        // Cap with a peak.
        img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, 108, 62), y - 86); }, Solid{suit});
        // Centred 22 to the right, the peak runs from x 104 to 196, past the head's edge at 184.
        img.fill([&](float x, float y) { return sdRoundRect(x, y, c + 22, 86, 46, 7, 4); }, Solid{scaleRgb(suit, 0.7f)});
    }
    // Eyes, brows, nose, mouth.
    for (float side : {-1.0f, 1.0f}) {
        img.fill([&](float x, float y) { return sdCircle(x, y, c + side * 22, 122, 9); }, Solid{hex(0xffffff)});
        img.fill([&](float x, float y) { return sdCircle(x, y, c + side * 22 + 1, 123, 5); }, Solid{hex(0x2b2118)});
        img.fill([&](float x, float y) { return sdSegment(x, y, {c + side * 12, 104}, {c + side * 34, 102 + (pick(2) ? 2.0f : -2.0f)}, 3); }, Solid{scaleRgb(hair, 0.9f)});
    }
    img.fill([&](float x, float y) { return sdSegment(x, y, {c, 128}, {c + 4, 148}, 3); }, Solid{scaleRgb(skin, 0.75f)});
    bool smile = pick(3) != 0;
    // y grows downward, so the negative factor lifts the corners: at dx = 18 a smile sits at 164 -
    // 3.9 = 160.1, otherwise at 165.3.
    img.fill([&](float x, float y) {
        float dx = x - c;
        float yy = 164 + (smile ? -0.012f * dx * dx : 0.004f * dx * dx);
        return std::max(std::fabs(y - yy) - 2.5f, std::fabs(dx) - 18);
    },
             Solid{hex(0x7a2e2a)});
    // Values 0 and 3 of extra add nothing. The rims cover radii 11.5 to 16.5, clear of the eye
    // whites at 9.
    if (extra == 1)
        for (float side : {-1.0f, 1.0f}) img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c + side * 22, 122, 14)) - 2.5f; }, Solid{hex(0x202020)});
    if (extra == 2) img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, 140, 56), 150 - y); }, Solid{withAlpha(hair, 0.85f)});
    if (player) boldFont().drawCentered(img, "YOU", c, 236, 22, hex(0xffffff));
    img.dropShadow(0, 3, 3, 0.4f);
    return img;
}

}  // namespace

// Rivals use seeds 3 to 18 and the player 99, so none is shared. &= still runs every save after a
// failure, and the result is false if one failed.
bool writeFacePictures(const std::string& root) {
    bool ok = true;
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "face/face%02d", i);
        ok &= face(i + 3, false).save(root, name);
    }
    ok &= face(99, true).save(root, "facep/player");
    return ok;
}

}  // namespace assetgen
