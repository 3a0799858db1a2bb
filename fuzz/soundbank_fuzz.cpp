// Sound-bank files and bank reports from content: a bank reads whole or is refused with its
// reason; a report is read by the manager's rules or logged as not XML.

#include <string>

#include <pugixml.hpp>

#include "fuzz/FuzzTarget.h"
#include "platform/sound/SoundBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    std::string error;
    if (!rook::sound::SoundBank::Read(bytes, "Fuzz", &error) && error.empty()) __builtin_trap();
    pugi::xml_document doc;
    if (doc.load_buffer(bytes.data(), bytes.size())) {
        for (const auto& node : doc.select_nodes("//SoundBank"))
            for (const auto& e : node.node().child("IncludedEvents").children("Event")) (void)e.attribute("Id").value();
    }
    return 0;
}
