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

// The merge of all sources, fed source by source in their order as each
// document arrives: the entries go straight into the map, without a list of
// Video per source in between (for 20,000 videos that list alone is megabytes
// of memory written once and moved again).
struct Zusammenfuehrung {
    std::unordered_map<std::string, Video> karte;
    std::vector<std::string> reihenfolge;
};

void aufnehmen(Zusammenfuehrung& z, simdjson::dom::element dokument, std::string_view art) {
    simdjson::dom::array eintraege;
    if (dokument["entries"].get_array().get(eintraege)) return;
    // Room for twice what is known so far: each rehash walks every node,
    // and a later source rarely doubles the count again.
    const std::size_t bekannt = z.karte.size() + eintraege.size();
    if (bekannt > z.karte.bucket_count() * z.karte.max_load_factor()) z.karte.reserve(2 * bekannt);
    if (bekannt > z.reihenfolge.capacity()) z.reihenfolge.reserve(2 * bekannt);
    for (simdjson::dom::element e : eintraege) {
        std::optional<Video> v = video_aus_eintrag(e, art);
        if (!v) continue;
        auto [platz, neu] = z.karte.try_emplace(v->id);
        if (neu) {
            z.reihenfolge.push_back(v->id);
            platz->second = std::move(*v);
        } else {
            ergaenzen(platz->second, std::move(*v));
        }
    }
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
        // Taken out by key: one walk of the bucket (find and then erase walk it twice).
        auto knoten = karte.extract(id);
        if (knoten.empty()) continue;
        videos.push_back(std::move(knoten.mapped()));
    }
    return videos;
}

Ergebnis<Kanal> kanal_zusammenstellen(const Abfrage& abfrage, bool angemeldet,
                                      const std::string& adresse) {
    Kanal k;
    k.adresse = adresse;
    // One parser per thread of the blocking pool, for all documents of every
    // listing that runs there: a fresh parser pays the page faults of its
    // buffers anew on each listing (for 20,000 videos about as much as the
    // parse itself). The cost is memory: the thread keeps the buffers of its
    // largest document so far; after the 15 MB tab of a 20,000-video channel
    // about 45 MB stay resident until the program ends. Listings that run
    // side by side are on different threads and so never share it.
    thread_local simdjson::dom::parser leser;
    Zusammenfuehrung videos;
    std::optional<std::string> erster_fehler;

    for (const Reiter& r : reiter) {
        auto antwort = abfrage(leser, adresse + "/" + std::string(r.name));
        if (!antwort) {
            k.hinweise.push_back(std::string(r.name) + ": " + antwort.fehler);
            if (!erster_fehler) erster_fehler = std::move(antwort.fehler);
            continue;
        }
        if (k.name.empty()) namen_uebernehmen(*antwort, k.name, k.kanal_id);
        aufnehmen(videos, *antwort, r.art);
    }
    if (k.kanal_id.empty())
        return Ergebnis<Kanal>::falsch(erster_fehler.value_or("Kanal nicht gefunden"));

    if (angemeldet && k.kanal_id.starts_with("UC")) {
        auto antwort = abfrage(leser, adresse_uploads(k.kanal_id));
        if (!antwort)
            k.hinweise.push_back("Uploads: " + antwort.fehler);
        else
            aufnehmen(videos, *antwort, "uploads");
    }

    if (auto antwort = abfrage(leser, adresse + "/playlists"); !antwort) {
        k.hinweise.push_back("playlists: " + antwort.fehler);
    } else {
        simdjson::dom::array eintraege;
        if (!(*antwort)["entries"].get_array().get(eintraege))
            for (simdjson::dom::element e : eintraege)
                if (auto l = liste_aus_eintrag(e)) k.listen.push_back(std::move(*l));
    }

    k.videos = videos_in_reihenfolge(videos.reihenfolge, videos.karte);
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
