#pragma once
// The sub-folder of a job: the name the page sent, made safe as one path
// component, and the target folder built from it.
#include <filesystem>
#include <string>
#include <string_view>

namespace zuvo {

// Never a separator, colon, control character or a name of dots only; at
// most 80 characters and 255 bytes (the Linux name limit), cut at a
// character boundary. May be "".
std::string ordner_saeubern(std::string_view name);

// `ziel` itself for an empty `ordner`, else `ziel` joined with its cleaned form.
std::filesystem::path zielordner(const std::filesystem::path& ziel, const std::string& ordner);

}  // namespace zuvo
