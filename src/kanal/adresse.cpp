/*
 * Turns whatever was typed as a channel into one page address, or nullopt. Input is first cleaned
 * and trimmed, then takes one of three paths: text with a web scheme is rewritten to the canonical
 * host, a text shaped like a channel id gets the id address, and the rest is checked as a handle.
 * The order matters, because an id would also pass as a handle.
 */
#include "kanal/adresse.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

#include "kanal/plattform.h"
#include "system/utf8.h"
#include "kanal/zeichen.h"

namespace zuvo::kanal {

namespace {

void alle_ersetzen(std::string& text, std::string_view alt, std::string_view neu) {
    std::string aus;
    std::size_t pos = 0;
    // Searches the untouched input and resumes behind each match, so inserted text is never
    // matched again. `alt` must not be empty, or the search would not advance.
    for (std::size_t fund; (fund = text.find(alt, pos)) != std::string::npos; pos = fund + alt.size())
        aus.append(text, pos, fund - pos).append(neu);
    aus.append(text, pos);
    text = std::move(aus);
}

std::optional<std::string> web_adresse(std::string text) {
    if (text.find(std::string(plattform_domain) + "/") == std::string::npos) return std::nullopt;
    alle_ersetzen(text, "http://", "https://");
    const std::string kanonisch = "://" + std::string(web_host);
    // The leading "://" ties the match to the start of the host, so a subdomain in front of the
    // domain is left as it is.
    alle_ersetzen(text, "://" + std::string(plattform_domain), kanonisch);
    alle_ersetzen(text, "://" + std::string(mobil_host), kanonisch);
    constexpr std::array<std::string_view, 6> reiter = {"/videos", "/streams", "/shorts",
                                                        "/playlists", "/featured", "/live"};
    // An address ending in "/@name/videos" is cut to "/@name". Trailing slashes are already gone
    // when kanal_adresse calls this.
    for (std::string_view r : reiter)
        if (text.ends_with(r)) text.resize(text.size() - r.size());
    return text;
}

bool ist_kanal_id(std::string_view text) {
    if (text.size() != 24 || !text.starts_with("UC")) return false;
    for (char c : text)
        if (!ist_id_zeichen(c)) return false;
    return true;
}

std::optional<std::string> handle_adresse(std::string_view text) {
    while (text.starts_with('@')) text.remove_prefix(1);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        // These marks are let through before the letter test. An ill-formed sequence makes U8_NEXT
        // yield a negative value, which the next line refuses.
        if (c == '.' || c == '_' || c == '-') continue;
        if (c < 0 || !ist_buchstabe_oder_ziffer(c)) return std::nullopt;
    }
    return adresse_handle(text);
}

}  // namespace

std::optional<std::string> kanal_adresse(std::string_view eingabe) {
    const std::string sauber = system::utf8_saeubern(eingabe);
    std::string_view text = system::weiss_trimmen(sauber);
    while (text.ends_with('/')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.starts_with("http://") || text.starts_with("https://"))
        return web_adresse(std::string(text));
    if (ist_kanal_id(text)) return adresse_kanal_id(text);
    return handle_adresse(text);
}

}  // namespace zuvo::kanal
