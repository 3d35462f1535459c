#include "kanal/abruf.h"

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "kanal/eintraege.h"
#include "kanal/plattform.h"
#include "kanal/zeichen.h"

namespace zuvo::kanal {

namespace {

struct Reiter {
    std::string_view name;
    std::string_view art;
};
constexpr std::array<Reiter, 3> reiter = {{{"videos", "video"}, {"streams", "live"},
                                           {"shorts", "short"}}};

std::string text_oder_leer(simdjson::dom::element e) {
    std::string_view s;
    if (e.get_string().get(s)) return "";
    return std::string(s);
}

// name and kanal_id from a tab's document, both replaced.
void namen_uebernehmen(simdjson::dom::element dokument, std::string& name, std::string& kanal_id) {
    simdjson::dom::object o;
    if (dokument.get_object().get(o)) {
        name.clear();
        kanal_id.clear();
        return;
    }
    simdjson::dom::element e;
    if (!o["channel"].get(e))
        name = text_oder_leer(e);
    else if (!o["uploader"].get(e))
        name = text_oder_leer(e);
    else
        name.clear();
    kanal_id = !o["channel_id"].get(e) ? text_oder_leer(e) : "";
}

// A later sighting fills what the first one lacks; id and titel stay.
void ergaenzen(Video& erstes, Video&& spaeteres) {
    if (erstes.art == "video" && spaeteres.art != "video") erstes.art = std::move(spaeteres.art);
    if (erstes.sicht.empty()) erstes.sicht = std::move(spaeteres.sicht);
    if (erstes.datum.empty()) erstes.datum = std::move(spaeteres.datum);
    if (erstes.dauer == 0) erstes.dauer = spaeteres.dauer;
}

std::vector<Video> zusammenfuehren(std::vector<std::vector<Video>>& quellen) {
    std::size_t gesamt = 0;
    for (const auto& q : quellen) gesamt += q.size();
    std::unordered_map<std::string, Video> karte;
    karte.reserve(gesamt);
    std::vector<std::string> reihenfolge;
    reihenfolge.reserve(gesamt);
    for (auto& quelle : quellen)
        for (Video& v : quelle) {
            auto [platz, neu] = karte.try_emplace(v.id);
            if (neu) {
                reihenfolge.push_back(v.id);
                platz->second = std::move(v);
            } else {
                ergaenzen(platz->second, std::move(v));
            }
        }
    return videos_in_reihenfolge(reihenfolge, karte);
}

std::uint64_t jetzt() {
    const auto seit = std::chrono::system_clock::now().time_since_epoch();
    const auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(seit).count();
    return sekunden > 0 ? static_cast<std::uint64_t>(sekunden) : 0;
}

Abfrage abfrage_fuer(const std::filesystem::path& daten, const std::vector<std::string>& argumente) {
    return [&daten, &argumente](simdjson::dom::parser& leser, const std::string& adresse) {
        return yt_dlp_json(leser, daten, argumente, adresse);
    };
}

}  // namespace

std::vector<Video> videos_in_reihenfolge(const std::vector<std::string>& reihenfolge,
                                         std::unordered_map<std::string, Video>& karte) {
    std::vector<Video> videos;
    videos.reserve(reihenfolge.size());
    for (const std::string& id : reihenfolge) {
        auto platz = karte.find(id);
        if (platz == karte.end()) continue;
        videos.push_back(std::move(platz->second));
        karte.erase(platz);
    }
    return videos;
}

Ergebnis<Kanal> kanal_zusammenstellen(const Abfrage& abfrage, bool angemeldet,
                                      const std::string& adresse) {
    Kanal k;
    k.adresse = adresse;
    // One parser for all five documents: its buffers are allocated once.
    simdjson::dom::parser leser;
    std::vector<std::vector<Video>> quellen;
    std::optional<std::string> erster_fehler;

    for (const Reiter& r : reiter) {
        auto antwort = abfrage(leser, adresse + "/" + std::string(r.name));
        if (!antwort) {
            k.hinweise.push_back(std::string(r.name) + ": " + antwort.fehler);
            if (!erster_fehler) erster_fehler = std::move(antwort.fehler);
            continue;
        }
        if (k.name.empty()) namen_uebernehmen(*antwort, k.name, k.kanal_id);
        quellen.push_back(videos_aus_json(*antwort, r.art));
    }
    if (k.kanal_id.empty())
        return Ergebnis<Kanal>::falsch(erster_fehler.value_or("Kanal nicht gefunden"));

    if (angemeldet && k.kanal_id.starts_with("UC")) {
        auto antwort = abfrage(leser, adresse_uploads(k.kanal_id));
        if (!antwort)
            k.hinweise.push_back("Uploads: " + antwort.fehler);
        else
            quellen.push_back(videos_aus_json(*antwort, "uploads"));
    }

    if (auto antwort = abfrage(leser, adresse + "/playlists"); !antwort) {
        k.hinweise.push_back("playlists: " + antwort.fehler);
    } else {
        simdjson::dom::array eintraege;
        if (!(*antwort)["entries"].get_array().get(eintraege))
            for (simdjson::dom::element e : eintraege)
                if (auto l = liste_aus_eintrag(e)) k.listen.push_back(std::move(*l));
    }

    k.videos = zusammenfuehren(quellen);
    k.abgerufen = jetzt();
    return Ergebnis<Kanal>::ok(std::move(k));
}

Ergebnis<Kanal> kanal_abrufen(const std::filesystem::path& daten,
                              const std::vector<std::string>& argumente,
                              const std::string& adresse) {
    return kanal_zusammenstellen(abfrage_fuer(daten, argumente), !argumente.empty(), adresse);
}

Ergebnis<std::vector<std::string>> playlist_abrufen(const std::filesystem::path& daten,
                                                    const std::vector<std::string>& argumente,
                                                    const std::string& id) {
    using Ids = std::vector<std::string>;
    for (char c : id)
        if (!ist_id_zeichen(c)) return Ergebnis<Ids>::falsch("ungültige Playlist");
    auto antwort = yt_dlp_json(daten, argumente, adresse_playlist(id));
    if (!antwort) return Ergebnis<Ids>::falsch(antwort.fehler);
    Ids ids;
    for (Video& v : videos_aus_json(antwort->wurzel, "video")) ids.push_back(std::move(v.id));
    return Ergebnis<Ids>::ok(std::move(ids));
}

}  // namespace zuvo::kanal
