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

// The merge of all sources, fed source by source in their order as each
// document arrives: each entry is converted straight into its slot of the map
// when new, or only for what it completes when seen before; there is no list
// of Video per source in between (for 20,000 videos that list alone is
// megabytes of memory written once and moved again).
struct Zusammenfuehrung {
    Videokarte karte;
    std::vector<std::string> reihenfolge;
};

void aufnehmen(Zusammenfuehrung& z, simdjson::dom::element dokument, std::string_view art) {
    simdjson::dom::array eintraege;
    if (dokument["entries"].get_array().get(eintraege)) return;
    // Room for twice what is known so far: each growth moves every video,
    // and a later source rarely doubles the count again.
    const std::size_t bekannt = z.karte.werte.size() + eintraege.size();
    if (bekannt > z.karte.werte.capacity()) videokarte_reservieren(z.karte, 2 * bekannt);
    if (bekannt > z.reihenfolge.capacity()) z.reihenfolge.reserve(2 * bekannt);
    for (simdjson::dom::element e : eintraege) {
        const std::optional<Videoeintrag> v = videoeintrag_lesen(e);
        if (!v) continue;
        auto [platz, neu] = video_platz(z.karte, v->id);
        if (neu) {
            z.reihenfolge.emplace_back(v->id);
            video_fuellen(*v, art, *platz);
        } else {
            video_ergaenzen(*platz, *v, art);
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

std::vector<Video> videos_in_reihenfolge(const std::vector<std::string>& reihenfolge, Videokarte& karte) {
    std::vector<Video> videos;
    videos.reserve(reihenfolge.size());
    for (const std::string& id : reihenfolge)
        if (Video* v = video_entnehmen(karte, id)) videos.push_back(std::move(*v));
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
