/*
 * Turns the drawn GUI records into JSON text and puts it in a file for a reader outside the
 * process. Each update builds the text through describe and compares it with the last one written.
 * A changed text, or an unchanged one after 30 frames, gets the frame number added and replaces
 * the file by way of a temporary one.
 */
#include "engine/platform/sdl/gui_probe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/resources/texture.h"

namespace engine {

namespace {
const char* kindName(GuiRecord::Kind k) {
    switch (k) {
        case GuiRecord::Kind::Button: return "Button";
        case GuiRecord::Kind::Label: return "Label";
        case GuiRecord::Kind::Box: return "Box";
        case GuiRecord::Kind::Texture: return "Texture";
        case GuiRecord::Kind::ScrollViewBegin: return "ScrollViewBegin";
        case GuiRecord::Kind::ScrollViewEnd: return "ScrollViewEnd";
        case GuiRecord::Kind::Focus: return "Focus";
    }
    return "?";
}
}  // namespace

std::string GuiProbe::describe(long frame, const std::string& scene, bool loading, const std::vector<GuiRecord>& records) {
    nlohmann::json controls = nlohmann::json::array();
    for (const GuiRecord& r : records) {
        nlohmann::json c = {{"kind", kindName(r.kind)},
                            {"text", r.text},
                            {"x", r.rect.x},
                            {"y", r.rect.y},
                            {"w", r.rect.width},
                            {"h", r.rect.height}};
        // Both keys are left out when the record has no style or texture, so a reader must test
        // for them.
        if (r.style) c["style"] = r.style->name;
        if (r.texture) c["texture"] = r.texture->path;
        controls.push_back(std::move(c));
    }
    // The frame number stays out of the document: with it no two texts would be equal, and update
    // would write every frame.
    nlohmann::json doc = {{"scene", scene}, {"loading", loading}, {"controls", std::move(controls)}};
    (void)frame;
    // With the default handler, dump throws on text that is not valid UTF-8; here the bad bytes
    // become replacement characters.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void GuiProbe::update(long frame, const std::string& scene, bool loading, const std::vector<GuiRecord>& records) {
    std::string text = describe(frame, scene, loading, records);
    // Unchanged layouts are written again now and then so the driver sees the process is alive.
    if (text == last_ && frame - lastWrite_ < 30) return;
    last_ = text;
    lastWrite_ = frame;
    nlohmann::json withFrame = nlohmann::json::parse(text);
    withFrame["frame"] = frame;
    const std::string tmp = path_ + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(tmp, std::ios::trunc);
        out << withFrame.dump() << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
}

}  // namespace engine
