/*
 * Finds the user's data, video and temporary folders from environment variables, the password
 * database and user-dirs.dirs, and creates or checks folders. The data and video lookups both rest
 * on heimordner. videoordner_des_nutzers only locates and reads the file; the parsing works on
 * plain text and a given home folder, without touching the file system.
 */
#include "system/ordner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/dateien.h"

namespace zuvo::system {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolute_variable(const char* name) {
    const char* wert = std::getenv(name);
    // An empty value fails this test as well, because its first character is the terminating zero.
    if (!wert || wert[0] != '/') return std::nullopt;
    return fs::path(wert);
}

std::optional<fs::path> heimordner() {
    if (auto heim = absolute_variable("HOME")) return heim;
    std::vector<char> puffer(16384);
    passwd eintrag{};
    passwd* gefunden = nullptr;
    // getpwuid_r also returns 0 when no entry matches, so `gefunden` must be tested too. The
    // entry's strings lie in `puffer`, hence the copy into a path before returning.
    if (getpwuid_r(geteuid(), &eintrag, puffer.data(), puffer.size(), &gefunden) != 0 || !gefunden ||
        !gefunden->pw_dir || gefunden->pw_dir[0] != '/')
        return std::nullopt;
    return fs::path(gefunden->pw_dir);
}

std::string systemfehler(const fs::path& pfad, int nummer) {
    return pfad.string() + ": " + std::strerror(nummer);
}

// Trailing slashes and "." parts do not make another folder.
bool gleicher_ordner(const fs::path& a, const fs::path& b) {
    // Joining with "" ends both sides in a slash: "/home/u" and "/home/u/." both become
    // "/home/u/".
    return a.lexically_normal() / "" == b.lexically_normal() / "";
}

}  // namespace

std::optional<fs::path> datenordner_des_nutzers() {
    if (auto daten = absolute_variable("XDG_DATA_HOME")) return daten;
    auto heim = heimordner();
    if (!heim) return std::nullopt;
    return *heim / ".local" / "share";
}

std::optional<fs::path> videoordner_aus_user_dirs(std::string_view text, const fs::path& heim) {
    std::optional<fs::path> ergebnis;
    while (!text.empty()) {
        std::size_t ende = text.find('\n');
        std::string_view zeile = text.substr(0, ende);
        // Advancing before the checks lets each `continue` below go on with the next line; a last
        // line without a newline leaves the text empty and ends the loop.
        text = ende == std::string_view::npos ? std::string_view() : text.substr(ende + 1);

        std::size_t anfang = zeile.find_first_not_of(" \t");
        if (anfang == std::string_view::npos) continue;
        zeile.remove_prefix(anfang);
        constexpr std::string_view name = "XDG_VIDEOS_DIR";
        if (!zeile.starts_with(name)) continue;
        zeile.remove_prefix(name.size());
        // A rest of blanks only gives npos, and min caps it at the size, since remove_prefix must
        // not go beyond the end.
        zeile.remove_prefix(std::min(zeile.find_first_not_of(" \t"), zeile.size()));
        // This also rejects longer names: XDG_VIDEOS_DIR2 passes the prefix test but leaves "2"
        // here.
        if (!zeile.starts_with('=')) continue;
        zeile.remove_prefix(1);
        zeile.remove_prefix(std::min(zeile.find_first_not_of(" \t"), zeile.size()));
        if (!zeile.starts_with('"')) continue;
        zeile.remove_prefix(1);

        // The file's own form: "$HOME/…" or an absolute path, in double quotes,
        // with a backslash taking the next character as it stands.
        bool vom_heim = false;
        // The character after "$HOME" must end the name, so "$HOMER/x" is not taken for the home
        // folder.
        if (zeile.starts_with("$HOME") && (zeile.size() == 5 || zeile[5] == '/' || zeile[5] == '"')) {
            vom_heim = true;
            zeile.remove_prefix(5);
        } else if (!zeile.starts_with('/')) {
            // A relative value cancels an earlier assignment, whereas the lines skipped above
            // leave it in force.
            ergebnis.reset();
            continue;
        }
        std::string wert;
        for (std::size_t i = 0; i < zeile.size() && zeile[i] != '"'; ++i) {
            if (zeile[i] == '\\' && i + 1 < zeile.size()) ++i;
            wert += zeile[i];
        }
        // The texts are concatenated because `wert` keeps its leading slash: "/home/u" plus
        // "/Videos" gives "/home/u/Videos", while the path operator / would drop the home folder
        // before an absolute right side.
        fs::path pfad = vom_heim ? fs::path(heim.string() + wert) : fs::path(wert);
        if (gleicher_ordner(pfad, heim))
            ergebnis.reset();
        else
            ergebnis = pfad;
    }
    return ergebnis;
}

std::optional<fs::path> videoordner_des_nutzers() {
    auto heim = heimordner();
    if (!heim) return std::nullopt;
    fs::path konfiguration = absolute_variable("XDG_CONFIG_HOME").value_or(*heim / ".config");
    auto text = datei_lesen(konfiguration / "user-dirs.dirs");
    // An unreadable file counts as no video folder, not as an error.
    if (!text) return std::nullopt;
    return videoordner_aus_user_dirs(*text, *heim);
}

fs::path temp_ordner() { return absolute_variable("TMPDIR").value_or(fs::path("/tmp")); }

Status ordner_anlegen(const fs::path& pfad, mode_t modus) {
    if (pfad.empty()) return Status::falsch("leerer Ordnerpfad");
    struct stat info{};
    if (::stat(pfad.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return gelungen();
        return Status::falsch(systemfehler(pfad, ENOTDIR));
    }
    fs::path eltern = pfad.parent_path();
    // The recursion ends at "/", which is its own parent, and at a bare relative name, whose
    // parent is empty.
    if (!eltern.empty() && eltern != pfad) {
        Status s = ordner_anlegen(eltern, 0755);
        if (!s) return s;
    }
    if (::mkdir(pfad.c_str(), modus) != 0) {
        int nummer = errno;
        // Another process may have created it meanwhile.
        if (nummer == EEXIST && ::stat(pfad.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return gelungen();
        return Status::falsch(systemfehler(pfad, nummer));
    }
    return gelungen();
}

Status gehoert_dem_nutzer(const fs::path& pfad) {
    struct stat info{};
    // lstat examines a link itself, so a link to a folder fails the next test instead of passing
    // with its target's owner.
    if (::lstat(pfad.c_str(), &info) != 0) return Status::falsch(systemfehler(pfad, errno));
    if (!S_ISDIR(info.st_mode)) return Status::falsch(pfad.string() + ": kein Ordner");
    if (info.st_uid != geteuid()) return Status::falsch(pfad.string() + ": gehört einem anderen Benutzer");
    return gelungen();
}

}  // namespace zuvo::system
