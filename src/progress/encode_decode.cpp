#include "progress/encode_decode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

#include "engine/core/log.h"

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-16\"?>";
constexpr std::string_view kNamespaces =
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// ---------------------------------------------------------------------------------------
// The field tables: one row per field, in the element order of the documents.

template <class T>
using Member = std::variant<std::string T::*, int T::*, float T::*, bool T::*, Color T::*>;

template <class T>
struct Field {
    const char* name;
    Member<T> member;
};

const Field<GameItem> kGameItemFields[] = {
    {"itemID", &GameItem::itemID},
    {"autoID", &GameItem::autoID},
    {"itemName", &GameItem::itemName},
    {"color", &GameItem::color},
    {"performanceGain", &GameItem::performanceGain},
    {"type", &GameItem::type},
    {"installed", &GameItem::installed},
    {"decal_ID", &GameItem::decal_ID},
    {"spoiler_ID", &GameItem::spoiler_ID},
    {"multipleType", &GameItem::multipleType},
};

const Field<CarObject> kCarObjectFields[] = {
    {"owned", &CarObject::owned},
    {"carID", &CarObject::carID},
};

const Field<Color> kColorFields[] = {
    {"r", &Color::r},
    {"g", &Color::g},
    {"b", &Color::b},
    {"a", &Color::a},
};

template <class T>
struct Record;
template <>
struct Record<GameItem> {
    static constexpr std::string_view root = "ArrayOfGameItem";
    static constexpr std::string_view entry = "GameItem";
    static constexpr auto& fields = kGameItemFields;
};
template <>
struct Record<CarObject> {
    static constexpr std::string_view root = "ArrayOfCarObject";
    static constexpr std::string_view entry = "CarObject";
    static constexpr auto& fields = kCarObjectFields;
};

// ---------------------------------------------------------------------------------------
// Writing.

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        switch (ch) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '\t':
            case '\n': out += c; break;
            default:
                // Other control characters (carriage return included, which a reader would
                // turn into a line feed) go as character references so they read back as
                // they were.
                if (ch < 0x20) {
                    out += "&#x";
                    if (ch >= 0x10) out += kHex[ch >> 4];
                    out += kHex[ch & 0xF];
                    out += ';';
                } else {
                    out += c;
                }
        }
    }
}

void appendIndent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

void appendElement(std::string& out, int depth, std::string_view name, std::string_view text) {
    appendIndent(out, depth);
    out += '<';
    out += name;
    if (text.empty()) {
        out += " />\n";
        return;
    }
    out += '>';
    appendEscaped(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

template <class T>
void appendFields(std::string& out, int depth, const T& record);

template <class T>
void appendField(std::string& out, int depth, const T& record, const Field<T>& field) {
    std::visit(
        [&](auto member) {
            using V = std::remove_cvref_t<decltype(record.*member)>;
            const V& value = record.*member;
            if constexpr (std::is_same_v<V, std::string>) {
                appendElement(out, depth, field.name, value);
            } else if constexpr (std::is_same_v<V, int>) {
                appendElement(out, depth, field.name, std::to_string(value));
            } else if constexpr (std::is_same_v<V, float>) {
                appendElement(out, depth, field.name, EncodeDecode::FloatToText(value));
            } else if constexpr (std::is_same_v<V, bool>) {
                appendElement(out, depth, field.name, value ? "true" : "false");
            } else {
                appendIndent(out, depth);
                out += '<';
                out += field.name;
                out += ">\n";
                appendFields(out, depth + 1, value);
                appendIndent(out, depth);
                out += "</";
                out += field.name;
                out += ">\n";
            }
        },
        field.member);
}

template <class T>
const auto& fieldsOf() {
    if constexpr (std::is_same_v<T, Color>)
        return kColorFields;
    else
        return Record<T>::fields;
}

template <class T>
void appendFields(std::string& out, int depth, const T& record) {
    for (const auto& field : fieldsOf<T>()) appendField(out, depth, record, field);
}

template <class T>
std::string encode(const std::vector<T>& list) {
    std::string out;
    out.reserve(64 + list.size() * 420);
    out += kDeclaration;
    out += "\n<";
    out += Record<T>::root;
    out += kNamespaces;
    if (list.empty()) {
        out += " />";
        return out;
    }
    out += ">\n";
    for (const T& record : list) {
        appendIndent(out, 1);
        out += '<';
        out += Record<T>::entry;
        out += ">\n";
        appendFields(out, 2, record);
        appendIndent(out, 1);
        out += "</";
        out += Record<T>::entry;
        out += ">\n";
    }
    out += "</";
    out += Record<T>::root;
    out += '>';
    return out;
}

// ---------------------------------------------------------------------------------------
// Reading the texts of the values, as leniently as the serializer does.

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Integers may also carry vertical tab and form feed around them.
bool isNumberSpace(char c) { return isXmlSpace(c) || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s, bool (*space)(char)) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool parseInt(std::string_view text, int& value) {
    std::string_view s = trim(text, isNumberSpace);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseBool(std::string_view text, bool& value) {
    const std::string_view s = trim(text, isXmlSpace);
    if (s == "true" || s == "1") {
        value = true;
        return true;
    }
    if (s == "false" || s == "0") {
        value = false;
        return true;
    }
    return false;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// Sign, digits with an optional point, optional exponent: the only number shapes accepted.
bool isDecimalNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

// For a number too large or too small for a float: true when its magnitude is at least 1
// (so it overflows to infinity rather than underflowing to zero).
bool magnitudeAtLeastOne(std::string_view s) {
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    long long scale = 0;  // decimal position of the first significant digit, + 1
    bool seenSignificant = false, afterPoint = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenSignificant) {
            if (s[i] != '0') {
                seenSignificant = true;
                if (!afterPoint) ++scale;
            } else if (afterPoint) {
                --scale;
            }
        } else if (!afterPoint) {
            ++scale;
        }
    }
    if (!seenSignificant) return false;
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        const bool negative = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        for (; i < s.size(); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    return scale + exponent > 0;
}

bool parseFloat(std::string_view text, float& value) {
    const std::string_view s = trim(text, isXmlSpace);
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (s == "INF") return value = inf, true;
    if (s == "-INF") return value = -inf, true;
    // The invariant culture's own symbols are read too, in any letter case.
    std::string_view body = s;
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
    if (equalsNoCase(body, "Infinity")) return value = negative ? -inf : inf, true;
    if (equalsNoCase(body, "NaN")) return value = std::numeric_limits<float>::quiet_NaN(), true;
    if (!isDecimalNumber(s)) return false;
    // from_chars takes no leading '+'.
    const std::string_view digits = s.front() == '+' ? s.substr(1) : s;
    float parsed = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed,
                                     std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        parsed = magnitudeAtLeastOne(s) ? inf : 0.0f;
        value = negative ? -parsed : parsed;
        return true;
    }
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
    value = parsed;
    return true;
}

// ---------------------------------------------------------------------------------------
// Reading the document.

// Whether a default namespace declaration ("xmlns=") appears anywhere in the text. The
// game's documents have none, which spares the look-up of the namespace of every element.
bool declaresDefaultNamespace(std::string_view text) {
    for (std::size_t at = text.find("xmlns"); at != std::string_view::npos;
         at = text.find("xmlns", at + 5)) {
        std::size_t i = at + 5;
        while (i < text.size() && isXmlSpace(text[i])) ++i;
        if (i < text.size() && text[i] == '=') return true;
    }
    return false;
}

struct ReadContext {
    bool defaultNamespaces = false;
};

// True when `node` is an element in no namespace named `name`: a prefixed name or a
// non-empty default namespace in scope make it a different element.
bool isPlainElement(pugi::xml_node node, const char* name, const ReadContext& ctx) {
    if (node.type() != pugi::node_element || std::strcmp(node.name(), name) != 0) return false;
    if (!ctx.defaultNamespaces) return true;
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (pugi::xml_attribute ns = n.attribute("xmlns")) return ns.value()[0] == '\0';
    }
    return true;
}

std::string textOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return text;
}

template <class T>
bool readFields(pugi::xml_node node, T& record, const ReadContext& ctx, std::string& error);

template <class T>
bool readField(pugi::xml_node node, T& record, const Field<T>& field, const ReadContext& ctx,
               std::string& error) {
    bool ok = true;
    std::visit(
        [&](auto member) {
            using V = std::remove_cvref_t<decltype(record.*member)>;
            V& value = record.*member;
            if constexpr (std::is_same_v<V, std::string>) {
                value = textOf(node);
            } else if constexpr (std::is_same_v<V, int>) {
                ok = parseInt(textOf(node), value);
            } else if constexpr (std::is_same_v<V, float>) {
                ok = parseFloat(textOf(node), value);
            } else if constexpr (std::is_same_v<V, bool>) {
                ok = parseBool(textOf(node), value);
            } else {
                ok = readFields(node, value, ctx, error);
                return;
            }
            if (!ok) error = std::string("bad value \"") + textOf(node) + "\" in <" + field.name + ">";
        },
        field.member);
    return ok;
}

template <class T>
bool readFields(pugi::xml_node node, T& record, const ReadContext& ctx, std::string& error) {
    const auto& fields = fieldsOf<T>();
    constexpr std::size_t kCount = std::extent_v<std::remove_cvref_t<decltype(fields)>>;
    bool seen[kCount] = {};
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        for (std::size_t i = 0; i < kCount; ++i) {
            // The first element of a name counts; repeats and unknown names are ignored.
            if (!seen[i] && isPlainElement(child, fields[i].name, ctx)) {
                seen[i] = true;
                if (!readField(child, record, fields[i], ctx, error)) return false;
                break;
            }
        }
    }
    return true;
}

template <class T>
bool decode(const std::string& text, std::vector<T>& out, std::string* error) {
    out.clear();
    std::string reason;
    const ReadContext ctx{declaresDefaultNamespace(text)};
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed) {
        reason = std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
    } else if (pugi::xml_node root = doc.document_element();
               !isPlainElement(root, Record<T>::root.data(), ctx)) {
        reason = std::string("root element is <") + root.name() + ">, not <" +
                 std::string(Record<T>::root) + ">";
    } else {
        std::vector<T> list;
        bool ok = true;
        for (pugi::xml_node child : root.children()) {
            if (!isPlainElement(child, Record<T>::entry.data(), ctx)) continue;
            T record;
            if (!readFields(child, record, ctx, reason)) {
                ok = false;
                break;
            }
            list.push_back(std::move(record));
        }
        if (ok) {
            out = std::move(list);
            return true;
        }
    }
    if (error) *error = reason;
    return false;
}

template <class T>
std::vector<T> decodeOrLog(const std::string& text) {
    std::vector<T> list;
    std::string error;
    if (!decode(text, list, &error))
        engine::Log::error("EncodeDecode: cannot read the list (" + error + "); read as empty");
    return list;
}

}  // namespace

std::string EncodeDecode::ObjectToString(const std::vector<GameItem>& obj) { return encode(obj); }
std::string EncodeDecode::ObjectToString(const std::vector<CarObject>& obj) { return encode(obj); }

std::vector<GameItem> EncodeDecode::StringToObject(const std::string& XMLString,
                                                   const std::vector<GameItem>&) {
    return decodeOrLog<GameItem>(XMLString);
}

std::vector<CarObject> EncodeDecode::StringToObject(const std::string& XMLString,
                                                    const std::vector<CarObject>&) {
    return decodeOrLog<CarObject>(XMLString);
}

bool EncodeDecode::TryStringToObject(const std::string& XMLString, std::vector<GameItem>& out,
                                     std::string* error) {
    return decode(XMLString, out, error);
}

bool EncodeDecode::TryStringToObject(const std::string& XMLString, std::vector<CarObject>& out,
                                     std::string* error) {
    return decode(XMLString, out, error);
}

std::string EncodeDecode::FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";

    // Shortest digits that read back to the same float, as d.ddde±XX.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    // General format with nine significant places: scientific only below 1E-04 or from
    // 1E+09 up; the exponent has at least two digits and always a sign.
    std::string out = negative ? "-" : "";
    const int digPos = exponent + 1;
    if (digPos > 9 || digPos < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (digPos > 0) {
        const auto whole = static_cast<std::size_t>(digPos);
        out.append(digits, 0, std::min(whole, digits.size()));
        if (digits.size() < whole) out.append(whole - digits.size(), '0');
        if (digits.size() > whole) {
            out += '.';
            out.append(digits, whole);
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-digPos), '0');
        out += digits;
    }
    return out;
}

bool EncodeDecode::TextToFloat(const std::string& text, float& value) {
    return parseFloat(text, value);
}
