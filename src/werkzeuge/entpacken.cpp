/*
 * Unpacks wanted regular files from a ZIP or tar archive in two stages. First each matching member
 * is streamed through one shared buffer into a file named by neu_name; once every wanted name has
 * been seen, the files get their mode and are renamed. An error in the first stage returns before
 * a final name is touched. Members are matched by base name, so their folder inside the archive
 * has no influence on where they land.
 */
#include "werkzeuge/entpacken.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "system/datei.h"

namespace zuvo {

namespace {

constexpr std::size_t PUFFER = 1024 * 1024;

struct Leser_loeschen {
    void operator()(archive* a) const { archive_read_free(a); }
};

// archive_error_string gives null when no message is set, so the text for the error number and
// then a fixed sentence stand in.
std::string lesertext(archive* a) {
    if (const char* t = archive_error_string(a)) return t;
    if (archive_errno(a) != 0) return std::strerror(archive_errno(a));
    return "unbekannter Fehler beim Lesen des Archivs";
}

std::string kaputt_text(Archivart art, archive* a) {
    return (art == Archivart::Zip ? "Zip kaputt: " : "Archiv kaputt: ") + lesertext(a);
}

Status mitglied_kopieren(archive* a, const std::filesystem::path& ziel,
                         std::vector<unsigned char>& puffer) {
    auto datei = system::datei_anlegen(ziel);
    if (!datei) return Status::falsch(datei.fehler);
    for (;;) {
        const la_ssize_t n = archive_read_data(a, puffer.data(), puffer.size());
        // A CRC mismatch comes as a warning: for us it is a damaged member.
        if (n < 0) return Status::falsch(lesertext(a));
        if (n == 0) break;
        Status s = system::datei_schreiben(*datei, puffer.data(), static_cast<std::size_t>(n));
        if (!s) return s;
    }
    return system::datei_schliessen(*datei);
}

// libarchive does not recognise a ZIP without members: its end record alone,
// maybe with a comment. For us that is an archive in which everything is missing.
bool leeres_zip(const std::filesystem::path& p) {
    std::error_code fehler;
    const auto groesse = std::filesystem::file_size(p, fehler);
    // The end record has 22 fixed bytes and a comment of at most 0xFFFF, so other sizes are ruled
    // out before the file is opened.
    if (fehler || groesse < 22 || groesse > 22 + 0xFFFF) return false;
    std::ifstream ein(p, std::ios::binary);
    unsigned char k[22];
    if (!ein.read(reinterpret_cast<char*>(k), sizeof k)) return false;
    // Reads a little-endian 16-bit number. A file of 27 bytes must have 05 00 at offset 20, a
    // comment of 5 bytes.
    auto zahl16 = [&](int i) { return unsigned(k[i]) | unsigned(k[i + 1]) << 8; };
    // Bytes 4 to 19 hold the disk numbers, entry counts, directory size and directory offset, all
    // zero when there are no members.
    const bool ohne_eintraege = std::all_of(k + 4, k + 20, [](unsigned char b) { return b == 0; });
    return k[0] == 'P' && k[1] == 'K' && k[2] == 5 && k[3] == 6 && ohne_eintraege &&
           zahl16(20) == groesse - 22;
}

Status einsetzen(const std::filesystem::path& ordner, const std::string& name) {
    std::error_code fehler;
    const auto neu = ordner / neu_name(name);
    // The mode is set before the rename, so the file does not appear under its final name without
    // its execute bits; if setting it fails, the rename is skipped.
    std::filesystem::permissions(neu, std::filesystem::perms(0755),
                                 std::filesystem::perm_options::replace, fehler);
    if (!fehler) std::filesystem::rename(neu, ordner / name, fehler);
    if (fehler) return Status::falsch(fehler.message());
    return gelungen();
}

}  // namespace

std::string basisname(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    const auto schnitt = name.rfind('/');
    return schnitt == std::string::npos ? name : name.substr(schnitt + 1);
}

Status entpacken(const std::filesystem::path& paketdatei, Archivart art,
                 const std::vector<std::string>& dateien, const std::string& pruefdatei,
                 const std::filesystem::path& ordner) {
    auto datei = system::datei_zum_lesen(paketdatei);
    if (!datei) return Status::falsch(datei.fehler);

    // Declared after `datei`, so the reader is freed before the file object whose descriptor it
    // uses.
    std::unique_ptr<archive, Leser_loeschen> leser(archive_read_new());
    archive* a = leser.get();
    if (art == Archivart::Zip) {
        // The seekable reader works from the central directory and checks CRCs.
        archive_read_support_format_zip_seekable(a);
    } else {
        archive_read_support_filter_xz(a);
        archive_read_support_format_tar(a);
    }
    const bool leer = art == Archivart::Zip && leeres_zip(paketdatei);
    // An empty ZIP is not opened at all: it skips the loop below and ends in the message about
    // missing files if any were wanted.
    if (!leer && archive_read_open_fd(a, datei->fd, PUFFER) != ARCHIVE_OK)
        return Status::falsch(kaputt_text(art, a));

    std::vector<unsigned char> puffer(PUFFER);
    std::set<std::string> gefunden;
    while (!leer) {
        archive_entry* eintrag = nullptr;
        const int r = archive_read_next_header(a, &eintrag);
        if (r == ARCHIVE_EOF) break;
        // Worse results have lower codes. After a mere warning the entry is still usable, so the
        // loop goes on with it.
        if (r < ARCHIVE_WARN) return Status::falsch(lesertext(a));
        // Links, folders and devices are never taken out.
        if (archive_entry_filetype(eintrag) != AE_IFREG || archive_entry_hardlink(eintrag))
            continue;
        const char* roh = archive_entry_pathname(eintrag);
        const std::string name = basisname(roh ? roh : "");
        // A member without a path has the name "" here and is passed over like any other unwanted
        // one.
        if (std::find(dateien.begin(), dateien.end(), name) == dateien.end()) continue;
        Status s = mitglied_kopieren(a, ordner / neu_name(name), puffer);
        if (!s) return s;
        gefunden.insert(name);
    }

    // Counted by distinct name: two members of one name do not stand in for a missing one.
    if (gefunden.size() < std::set<std::string>(dateien.begin(), dateien.end()).size()) {
        std::string liste;
        for (const auto& d : dateien) liste += (liste.empty() ? "" : ", ") + d;
        return Status::falsch("Im Paket fehlte: " + liste);
    }
    for (const auto& name : gefunden) {
        if (name == pruefdatei) continue;
        // A failure here returns before `pruefdatei` is renamed; files renamed earlier in the loop
        // stay in place.
        Status s = einsetzen(ordner, name);
        if (!s) return s;
    }
    if (gefunden.count(pruefdatei)) return einsetzen(ordner, pruefdatei);
    return gelungen();
}

}  // namespace zuvo
