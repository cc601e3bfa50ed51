#pragma once
// The line protocol between the kill-test child and its parent: one line per store write,
// told when the write starts and again when it is done (acknowledged):
//   <S|D> TAB <i|s|d> TAB <group> TAB <key> TAB <value> LF
// S starting, D done; i integer, s string, d delete; group 0 for a write of its own, else
// the number shared by the writes of one transaction (their D lines come at its commit). Backslash, tab and line feed inside the
// key and value are written as \\, \t and \n.
#include <string>
#include <string_view>

namespace reliability {

inline std::string escape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

inline std::string unescape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char n = in[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            out += in[i];
        }
    }
    return out;
}

}  // namespace reliability
