/*
 * Converts the entries of a yt-dlp flat listing into Video and Liste records, tolerating missing
 * keys and unexpected types. A video passes through two stages: videoeintrag_lesen collects views
 * and raw elements and drops unusable entries, then video_fuellen converts all of them or
 * video_ergaenzen just those still lacking in a Video seen earlier. The intermediate views point
 * into the parsed document, so the parser must outlive them. The finished records own their
 * strings and do not depend on it.
 */
#include "kanal/eintraege.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zuvo::kanal {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

std::optional<std::string_view> text_feld(object o, std::string_view schluessel) {
    std::string_view wert;
    // simdjson's get returns an error code, so true means failure: a missing key and a value that
    // is not a string both end here.
    if (o[schluessel].get_string().get(wert)) return std::nullopt;
    return wert;
}

std::optional<std::string_view> text_aus(const std::optional<element>& e) {
    std::string_view wert;
    if (!e || e->get_string().get(wert)) return std::nullopt;
    return wert;
}

// Each key at its first occurrence, as a lookup by key finds it.
void merken(std::optional<element>& platz, element wert) {
    if (!platz) platz = wert;
}

std::uint64_t dauer_aus(const std::optional<element>& e) {
    if (!e) return 0;
    double wert;
    // The type is known in each branch, so value_unsafe cannot meet an error. Null, strings and
    // other types count as no duration.
    switch (e->type()) {
        case element_type::INT64: wert = static_cast<double>(e->get_int64().value_unsafe()); break;
        case element_type::UINT64: wert = static_cast<double>(e->get_uint64().value_unsafe()); break;
        case element_type::DOUBLE: wert = e->get_double().value_unsafe(); break;
        default: return 0;
    }
    // 90.5 becomes 91 and 0.4 becomes 0, the same value as "not given".
    wert = std::round(wert);  // halves away from zero
    if (!(wert > 0)) return 0;  // negative values and NaN
    // The limit is 2^64, the first double that no longer fits; converting it or anything larger to
    // uint64 would be undefined. Large UINT64 inputs can round up to exactly this value.
    if (wert >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(wert);
}

// An empty text passes, so datum_aus checks for the length of 8 first.
bool nur_ziffern(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string datum_aus(const Videoeintrag& f) {
    // A string here settles the matter: "20240131" gives "2024-01-31", and a malformed one gives
    // "" without a look at the timestamp. Only a missing or non-string value, such as null, falls
    // through to the timestamp. The digits are not checked against the calendar.
    if (f.upload_date && f.upload_date->is_string()) {
        const std::string_view d = f.upload_date->get_string().value_unsafe();
        if (d.size() != 8 || !nur_ziffern(d)) return "";
        std::string aus;
        aus.reserve(10);
        aus.append(d.substr(0, 4)).append("-").append(d.substr(4, 2)).append("-").append(d.substr(6, 2));
        return aus;
    }
    // A uint64 timestamp is above the signed range and gives no date.
    if (f.timestamp && f.timestamp->type() == element_type::INT64)
        return datum_aus_zeitstempel(f.timestamp->get_int64().value_unsafe());
    return "";
}

// Returns a view of a literal or of the parsed document, to be copied before the document goes.
// The three restricted levels are folded into "private", and unknown values become "".
std::string_view sicht_aus(const Videoeintrag& f) {
    const auto v = text_aus(f.availability);
    if (!v) return "";
    if (*v == "public" || *v == "unlisted" || *v == "private") return *v;
    if (*v == "needs_auth" || *v == "premium_only" || *v == "subscriber_only") return "private";
    return "";
}

std::string_view art_aus(const Videoeintrag& f, std::string_view art) {
    // A tab of one kind decides the kind by itself; only the mixed "uploads" listing needs the
    // entry's live status. A missing or any other status there means "video".
    if (art != "uploads") return art;
    const auto status = text_aus(f.live_status);
    if (status && (*status == "is_live" || *status == "was_live" || *status == "post_live"))
        return "live";
    return "video";
}

// Floor division, for negative dividends too.
constexpr std::int64_t abgerundet(std::int64_t a, std::int64_t b) {
    // C++ division cuts toward zero, so -1 / 86400 is 0; the correction makes it -1, and the
    // second before 1970 falls on the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Expects 0 to 99; a larger value would give a first character that is no digit.
void zweistellig(std::string& aus, unsigned wert) {
    aus.push_back(static_cast<char>('0' + wert / 10));
    aus.push_back(static_cast<char>('0' + wert % 10));
}

}  // namespace

std::string datum_aus_zeitstempel(std::int64_t sekunden) {
    const std::int64_t tage = abgerundet(sekunden, 86400);
    // Counts days from 0000-03-01 instead of 1970-01-01. With years starting in March the leap day
    // is the last day of a year, so it shifts no later month.
    const std::int64_t z = tage + 719468;  // fits: |tage| < 2^47
    // 146097 days make one 400-year cycle of the Gregorian calendar. Example: 951782400 seconds
    // are day 11016, z is 730484, the cycle is 4 and doe is 146096, its last day.
    const std::int64_t aera = abgerundet(z, 146097);
    const std::int64_t doe = z - aera * 146097;
    // Takes out the leap days before dividing by 365. In the example (146096 - 100 + 4 - 1) / 365
    // gives year 399 of the cycle, and doy becomes 365.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and 153 days span five of them. For doy 365, mp is 11, the day
    // is 365 - 337 + 1 = 29 and the month is 2.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto tag = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const auto monat = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year begun before, hence the added 1: 399 + 1600 +
    // 1 = 2000, so the example ends as 2000-02-29.
    const std::int64_t jahr = yoe + aera * 400 + (monat <= 2 ? 1 : 0);

    // An unsigned 64-bit number has at most 20 digits, so to_chars cannot run out of room and its
    // error can be dropped.
    char ziffern[24];
    const std::uint64_t betrag = jahr < 0 ? 0 - static_cast<std::uint64_t>(jahr)
                                          : static_cast<std::uint64_t>(jahr);
    const auto [ende, fehler] = std::to_chars(ziffern, ziffern + sizeof ziffern, betrag);
    (void)fehler;
    const std::string_view zahl(ziffern, static_cast<std::size_t>(ende - ziffern));
    std::string aus;
    if (jahr < 0) aus.push_back('-');
    // The sign counts toward the four places.
    const std::size_t breite = jahr < 0 ? 3 : 4;
    // Year 33 becomes "0033" and year -5 becomes "-005"; longer years are written in full.
    if (zahl.size() < breite) aus.append(breite - zahl.size(), '0');
    aus.append(zahl);
    aus.push_back('-');
    zweistellig(aus, monat);
    aus.push_back('-');
    zweistellig(aus, tag);
    return aus;
}

std::optional<Videoeintrag> videoeintrag_lesen(element eintrag) {
    object o;
    if (eintrag.get_object().get(o)) return std::nullopt;
    // One pass over the entry instead of one search per key, for entries of
    // a dozen and more keys.
    std::optional<element> id, title;
    Videoeintrag f;
    for (auto [schluessel, w] : o) {
        // By length first: most keys of an entry are none of these.
        switch (schluessel.size()) {
            case 2: if (schluessel == "id") merken(id, w); break;
            case 5: if (schluessel == "title") merken(title, w); break;
            case 8: if (schluessel == "duration") merken(f.duration, w); break;
            case 9: if (schluessel == "timestamp") merken(f.timestamp, w); break;
            case 11:
                if (schluessel == "upload_date") merken(f.upload_date, w);
                else if (schluessel == "live_status") merken(f.live_status, w);
                break;
            case 12: if (schluessel == "availability") merken(f.availability, w); break;
            default: break;
        }
    }
    const auto id_text = text_aus(id);
    // The length is counted in bytes. Because the first occurrence of a key wins, an unusable
    // first id rejects the entry even if a second one follows.
    if (!id_text || id_text->size() != 11) return std::nullopt;
    f.id = *id_text;
    f.titel = text_aus(title).value_or("");
    // yt-dlp lists videos that cannot be viewed under these titles, so they are dropped. A missing
    // title is no reason to drop an entry and stays "".
    if (f.titel == "[Private video]" || f.titel == "[Deleted video]") return std::nullopt;
    return f;
}

void video_fuellen(const Videoeintrag& e, std::string_view art, Video& v) {
    v.titel = e.titel;
    v.dauer = dauer_aus(e.duration);
    v.datum = datum_aus(e);
    v.art = art_aus(e, art);
    v.sicht = sicht_aus(e);
}

void video_ergaenzen(Video& erstes, const Videoeintrag& spaeteres, std::string_view art) {
    // A "video" from the uploads listing that turns up again under "short" becomes "short"; a
    // first sighting already marked "live" stays "live".
    if (erstes.art == "video")
        if (const std::string_view a = art_aus(spaeteres, art); a != "video") erstes.art = a;
    if (erstes.sicht.empty()) erstes.sicht = sicht_aus(spaeteres);
    if (erstes.datum.empty()) erstes.datum = datum_aus(spaeteres);
    if (erstes.dauer == 0) erstes.dauer = dauer_aus(spaeteres.duration);
}

std::optional<Video> video_aus_eintrag(element eintrag, std::string_view art) {
    const auto e = videoeintrag_lesen(eintrag);
    if (!e) return std::nullopt;
    Video v;
    v.id = e->id;
    video_fuellen(*e, art, v);
    return v;
}

std::vector<Video> videos_aus_json(element dokument, std::string_view art) {
    std::vector<Video> videos;
    simdjson::dom::array eintraege;
    // A missing or non-array "entries" gives an empty result, which the caller cannot tell from an
    // empty listing.
    if (dokument["entries"].get_array().get(eintraege)) return videos;
    videos.reserve(eintraege.size());
    // Unusable entries are skipped and the order is kept. Ids are not compared, so a video listed
    // twice appears twice.
    for (element e : eintraege)
        if (auto v = video_aus_eintrag(e, art)) videos.push_back(std::move(*v));
    return videos;
}

std::optional<Liste> liste_aus_eintrag(element eintrag) {
    object o;
    if (eintrag.get_object().get(o)) return std::nullopt;
    const auto id = text_feld(o, "id");
    // Only ids with one of these prefixes are taken as playlists; other entries are dropped.
    if (!id || !(id->starts_with("PL") || id->starts_with("OL") || id->starts_with("FL")))
        return std::nullopt;
    Liste l;
    l.id = *id;
    l.titel = text_feld(o, "title").value_or("");
    element anzahl;
    if (!o["playlist_count"].get(anzahl)) {
        // simdjson reports a whole number as UINT64 only above the signed range, so ordinary
        // counts arrive in the second branch. Negative numbers, fractions and null leave `anzahl`
        // empty.
        if (anzahl.type() == element_type::UINT64)
            l.anzahl = anzahl.get_uint64().value_unsafe();
        else if (anzahl.type() == element_type::INT64 && anzahl.get_int64().value_unsafe() >= 0)
            l.anzahl = static_cast<std::uint64_t>(anzahl.get_int64().value_unsafe());
    }
    return l;
}

}  // namespace zuvo::kanal

