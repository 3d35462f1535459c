/*
 * Turns a picked cookie file into the text kept as cookies.txt and keeps the setting `anmeldung`
 * in step with it. The bytes pass through cookies_text, which sends a JSON export to
 * json_umwandeln and other text to zeilenenden_vereinfachen, then puts both results through the
 * same final check. Only accepted text reaches the disk, and only after a successful write does
 * the sign-in switch to "datei". The settings in the shared Zustand are changed under einst_sperre
 * and saved once that lock is free.
 */
#include "main/cookies.h"

#include <simdjson.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "kanal/plattform.h"
#include "system/utf8.h"
#include "main/einstellungen.h"
#include "main/zustand.h"
#include "system/sichere_datei.h"

namespace zuvo {

namespace {

namespace dom = simdjson::dom;

constexpr std::string_view bom = "\xEF\xBB\xBF";

bool ist_ziffer(char c) { return c >= '0' && c <= '9'; }

// simdjson refuses an integer beyond 64 bits as a whole-document error, yet
// any JSON number counts as an expiry. Such an integer (more than 18 digits,
// outside strings, with no fraction or exponent) gets ".0", which makes it
// the double it denotes; nothing else changes, so invalid JSON stays invalid.
std::string grosse_ganzzahlen_als_zahl(std::string_view json) {
    std::string aus;
    aus.reserve(json.size() + 16);
    std::size_t i = 0;
    bool in_text = false;
    while (i < json.size()) {
        const char c = json[i];
        if (in_text) {
            aus += c;
            ++i;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string and digits after it are still left alone.
            if (c == '\\' && i < json.size()) aus += json[i++];
            else if (c == '"') in_text = false;
            continue;
        }
        if (c == '"') in_text = true;
        if (c != '-' && !ist_ziffer(c)) {
            aus += c;
            ++i;
            continue;
        }
        const std::size_t anfang = i;
        // The sign is not counted as a digit: the limit below is on digits alone.
        if (c == '-') ++i;
        const std::size_t ziffern = i;
        while (i < json.size() && ist_ziffer(json[i])) ++i;
        const std::size_t zahl_ziffern = i - ziffern;
        // Fraction and exponent belong to the same number and stay as they are.
        const std::size_t ganz_ende = i;
        while (i < json.size() && (ist_ziffer(json[i]) || json[i] == '.' || json[i] == 'e' || json[i] == 'E' ||
                                   json[i] == '+' || json[i] == '-'))
            ++i;
        aus.append(json.substr(anfang, i - anfang));
        // Up to 18 digits fit in 64 bits. For example, 9223372036854775808000 becomes
        // 9223372036854775808000.0, while 12.5 has moved i past ganz_ende and stays as it is.
        if (i == ganz_ende && zahl_ziffern > 18) aus += ".0";
    }
    return aus;
}

// Gives nullopt for a missing key as well as for a value that is not a string. The view points
// into the parser's document and is valid only as long as that parser is.
std::optional<std::string_view> text_feld(dom::object o, std::string_view schluessel) {
    std::string_view wert;
    if (o[schluessel].get_string().get(wert) != simdjson::SUCCESS) return std::nullopt;
    return wert;
}

// yt-dlp reads one cookie per line and fields split at TAB: a field holding
// either would forge further cookies or fields.
bool zerlegt_zeile(std::string_view feld) { return feld.find_first_of("\t\r\n") != std::string_view::npos; }

// One bad element refuses the whole export, so a partly converted file is never stored. An empty
// list yields just the header, which cookies_text then refuses because it holds no TAB.
std::optional<std::string> json_umwandeln(std::string_view r) {
    dom::parser parser;
    dom::element dokument;
    if (parser.parse(grosse_ganzzahlen_als_zahl(r)).get(dokument) != simdjson::SUCCESS) return std::nullopt;
    dom::array elemente;
    if (dokument.get_array().get(elemente) != simdjson::SUCCESS) return std::nullopt;

    std::string aus = "# Netscape HTTP Cookie File\n";
    for (dom::element e : elemente) {
        dom::object o;
        if (e.get_object().get(o) != simdjson::SUCCESS) return std::nullopt;
        const auto domain = text_feld(o, "domain");
        const auto name = text_feld(o, "name");
        const auto wert = text_feld(o, "value");
        if (!domain || !name || !wert) return std::nullopt;
        // Path, secure flag and expiry are optional: missing or of the wrong type they become "/",
        // false and 0. Only domain, name and value are required.
        const std::string_view pfad = text_feld(o, "path").value_or("/");
        bool sicher = false;
        if (o["secure"].get_bool().get(sicher) != simdjson::SUCCESS) sicher = false;
        std::int64_t ablauf = 0;
        dom::element datum;
        if (o["expirationDate"].get(datum) == simdjson::SUCCESS && datum.is_number())
            ablauf = ablauf_sekunden(datum.get_double().value_unsafe());
        for (std::string_view feld : {*domain, pfad, *name, *wert})
            if (zerlegt_zeile(feld)) return std::nullopt;

        aus.append(*domain);
        // The second column is TRUE when the domain starts with a dot. A cookie a=b for
        // .example.org without optional fields gives, TAB-separated: .example.org TRUE / FALSE 0 a
        // b.
        aus += !domain->empty() && domain->front() == '.' ? "\tTRUE\t" : "\tFALSE\t";
        aus.append(pfad);
        aus += sicher ? "\tTRUE\t" : "\tFALSE\t";
        aus += std::to_string(ablauf);
        aus += '\t';
        aus.append(*name);
        aus += '\t';
        aus.append(*wert);
        aus += '\n';
    }
    return aus;
}

// Drops a CR only directly before an LF; a lone CR stays, and CR CR LF becomes CR LF.
std::string zeilenenden_vereinfachen(std::string_view r) {
    std::string aus;
    aus.reserve(r.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        if (!(r[i] == '\r' && i + 1 < r.size() && r[i + 1] == '\n')) aus += r[i];
    return aus;
}

}  // namespace

std::filesystem::path cookie_datei(const std::filesystem::path& daten) { return daten / "cookies.txt"; }

// Limits the value before the cast, because casting a double outside the range of int64 is
// undefined behaviour. 1.9 gives 1 and -1.9 gives -1.
std::int64_t ablauf_sekunden(double wert) {
    const double ganz = std::trunc(wert);
    // 2^63 is exact as a double; every double below it fits.
    if (ganz >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits in int64, hence "less than" here but "greater or equal" above.
    if (ganz < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ganz);
}

Ergebnis<std::string> cookies_text(std::string_view inhalt) {
    if (!simdjson::validate_utf8(inhalt.data(), inhalt.size()))
        return Ergebnis<std::string>::falsch(std::string(text_nicht_lesbar));
    std::string_view r = inhalt;
    while (r.starts_with(bom)) r.remove_prefix(bom.size());
    // Only the start of the trimmed view is used, so white space at the end of the file stays.
    r.remove_prefix(static_cast<std::size_t>(system::weiss_trimmen(r).data() - r.data()));

    std::string text;
    // The first character alone decides the format. Text starting with "[" that fails to convert
    // is refused and not tried as a Netscape file.
    if (r.starts_with('[')) {
        auto umgewandelt = json_umwandeln(r);
        if (!umgewandelt) return Ergebnis<std::string>::falsch(std::string(text_keine_cookies));
        text = std::move(*umgewandelt);
    } else {
        text = zeilenenden_vereinfachen(r);
    }
    if (text.find(kanal::plattform_domain) == std::string::npos || text.find('\t') == std::string::npos)
        return Ergebnis<std::string>::falsch(std::string(text_keine_cookies));
    return Ergebnis<std::string>::ok(std::move(text));
}

Status cookies_uebernehmen(Zustand& z, const std::string& pfad) {
    auto inhalt = system::regulaere_datei_lesen(pfad);
    if (!inhalt) return Status::falsch(std::string(text_nicht_lesbar));
    auto text = cookies_text(*inhalt);
    if (!text) return Status::falsch(std::move(text.fehler));
    // The file is written before the setting changes, so a failed write leaves `anmeldung` as it
    // was.
    if (Status s = system::privat_ersetzen(cookie_datei(z.daten), *text); !s) return s;
    {
        std::lock_guard l(z.einst_sperre);
        z.einst.anmeldung = "datei";
    }
    // Must stay outside the block above, since saving takes einst_sperre itself to copy the
    // settings.
    einstellungen_speichern(z);
    return gelungen();
}

void anmeldung_loeschen(Zustand& z) {
    system::datei_entfernen(cookie_datei(z.daten));
    {
        std::lock_guard l(z.einst_sperre);
        z.einst.anmeldung = "keine";
    }
    einstellungen_speichern(z);
}

}  // namespace zuvo
