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
#include "progress/float_text.h"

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

// XML text can hold neither NUL nor most other control characters, not even as character
// references, nor surrogates or malformed UTF-8. Every such sequence becomes U+FFFD, on
// writing and on reading alike, so a stored document is always well-formed and a string reads
// back as it was written.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isXmlChar(char32_t cp) {
    if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
    return cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The code point of the UTF-8 sequence starting at `s[i]` and its length in bytes; kBad
// for a malformed sequence, whose length then covers its longest well-formed start (at
// least one byte). An encoded surrogate (what a reference to one decodes to) comes out as
// one code point of three bytes, which isXmlChar refuses.
constexpr char32_t kBad = 0xFFFFFFFF;
char32_t nextCodePoint(std::string_view s, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned lead = byte(0);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t need;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) need = 1, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) need = 2, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) need = 3, cp = lead & 0x07;
    else return kBad;
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size() || (byte(k) & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (byte(k) & 0x3F);
        length = k + 1;
        // Overlong forms and code points past U+10FFFF are refused at their second byte.
        if (k == 1 && ((need == 2 && cp < 0x20) || (need == 3 && (cp < 0x10 || cp > 0x10F))))
            return length = 1, kBad;
    }
    return cp;
}

// Calls `emit(text)` for each piece of `text`: runs of well-formed characters as they are,
// U+FFFD for each sequence an XML document cannot hold, and (when `escape`) the escapes of
// the markup characters and of carriage return (which a reader would turn into a line feed).
template <class Emit>
void forEachXmlPiece(std::string_view text, bool escape, Emit&& emit) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t cp = nextCodePoint(text, i, length);
        std::string_view piece;
        if (!isXmlChar(cp)) piece = kReplacement;
        else if (escape && cp == '<') piece = "&lt;";
        else if (escape && cp == '>') piece = "&gt;";
        else if (escape && cp == '&') piece = "&amp;";
        else if (escape && cp == '\r') piece = "&#xD;";
        if (!piece.empty()) {
            emit(text.substr(run, i - run));
            emit(piece);
            run = i + length;
        }
        i += length;
    }
    emit(text.substr(run));
}

void appendEscaped(std::string& out, std::string_view text) {
    forEachXmlPiece(text, true, [&](std::string_view piece) { out += piece; });
}

// A string as read from a document, with what a document cannot hold replaced.
std::string xmlSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachXmlPiece(text, false, [&](std::string_view piece) { out += piece; });
    return out;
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
                appendElement(out, depth, field.name, floattext::write(value));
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
                value = xmlSafe(textOf(node));
            } else if constexpr (std::is_same_v<V, int>) {
                ok = parseInt(textOf(node), value);
            } else if constexpr (std::is_same_v<V, float>) {
                ok = floattext::read(textOf(node), value);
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

// A reference to character 0 ("&#x0;", "&#00;") would cut the text that holds it short;
// each becomes a reference to U+FFFD. Gives false when there is none, leaving `out` alone.
bool replaceNulReferences(std::string_view text, std::string& out) {
    bool found = false;
    std::size_t copied = 0;
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < text.size() && text[i] == 'x';
        if (hex) ++i;
        const std::size_t digits = i;
        while (i < text.size() && text[i] == '0') ++i;
        if (i == digits || i >= text.size() || text[i] != ';') continue;
        if (!found) out.clear();
        found = true;
        out.append(text, copied, at - copied);
        out += "&#xFFFD;";
        copied = i + 1;
    }
    if (found) out.append(text, copied);
    return found;
}

// The document's one element, or an empty node (with `reason`) when there is anything but
// comments, processing instructions and whitespace beside it: a second list after the first
// is not part of the list, and the text is not a document.
pugi::xml_node onlyElement(const pugi::xml_document& doc, std::string& reason) {
    pugi::xml_node root;
    for (pugi::xml_node node : doc.children()) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element && !root) {
            root = node;
        } else if (type == pugi::node_element || type == pugi::node_cdata ||
                   (type == pugi::node_pcdata &&
                    !trim(node.value(), isXmlSpace).empty())) {
            reason = std::string("content ") + (root ? "after" : "before") + " the root element";
            return {};
        }
    }
    if (!root) reason = "no root element";
    return root;
}

template <class T>
bool decode(const std::string& text, std::vector<T>& out, std::string* error) {
    out.clear();
    std::string reason;
    std::string patched;
    const std::string& source = replaceNulReferences(text, patched) ? patched : text;
    const ReadContext ctx{declaresDefaultNamespace(source)};
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(
        source.data(), source.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
        pugi::encoding_utf8);
    pugi::xml_node root;
    if (source.find('\0') != std::string::npos) {
        reason = "a NUL character in the text";
    } else if (!parsed) {
        reason = std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
    } else if (root = onlyElement(doc, reason); root && !isPlainElement(root, Record<T>::root.data(), ctx)) {
        reason = std::string("root element is <") + root.name() + ">, not <" +
                 std::string(Record<T>::root) + ">";
    } else if (root) {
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

std::string EncodeDecode::FloatToText(float value) { return floattext::write(value); }

bool EncodeDecode::TextToFloat(const std::string& text, float& value) { return floattext::read(text, value); }
