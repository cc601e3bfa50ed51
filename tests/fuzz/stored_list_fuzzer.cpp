// The stored list documents (installed items, unlocked items, owned cars): any text either
// decodes or is refused cleanly, and whatever decodes encodes to a document that decodes to
// the same list again (the store never rewrites a list into something it cannot read back).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "progress/encode_decode.h"

namespace {

template <class T>
void roundTrip(const std::string& text) {
    std::vector<T> list;
    std::string error;
    if (!EncodeDecode::TryStringToObject(text, list, &error)) {
        fuzz::check(list.empty(), "a refused document left entries behind");
        return;
    }
    const std::string encoded = EncodeDecode::ObjectToString(list);
    std::vector<T> again;
    fuzz::check(EncodeDecode::TryStringToObject(encoded, again, &error), "an encoded list does not decode");
    fuzz::check(again.size() == list.size(), "an encoded list decodes to another length");
    fuzz::check(EncodeDecode::ObjectToString(again) == encoded, "an encoded list does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    roundTrip<GameItem>(text);
    roundTrip<CarObject>(text);
    // The logging front door takes the same text.
    (void)EncodeDecode::StringToObject(text, std::vector<GameItem>{});
    fuzz::resetLog();
    return 0;
}
