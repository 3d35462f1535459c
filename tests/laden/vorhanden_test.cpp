/*
 * Checks which file names yield a video id and which ids a walk through a folder tree collects.
 * The table cases hand single names to video_id_aus_name. The fixture cases build a real tree in a
 * fresh temporary folder, run vorhandene_suchen on it and compare the ids, in the order-free way
 * where several are expected. One case walks in a forked child that gives up root first, since
 * file modes do not stop root from reading.
 */
#include "laden/vorhanden.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace zuvo {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

struct NamensFall {
    std::string name;
    // Empty when the name must not count as a video.
    std::optional<std::string> id;
};

class LadenVideoName : public ::testing::TestWithParam<NamensFall> {};

TEST_P(LadenVideoName, Erkennt) { EXPECT_EQ(video_id_aus_name(GetParam().name), GetParam().id); }

// The accepted names carry exactly eleven letters, digits, "-" or "_" in the last pair of
// brackets, directly followed by a single video or audio extension in upper or lower case.
// Rejected names break one of these rules, for instance by a second extension (".f137.mp4",
// ".mp4.part"), a blank after the bracket or an id of twelve characters.
INSTANTIATE_TEST_SUITE_P(
    Faelle, LadenVideoName,
    ::testing::Values(NamensFall{"2024-05-01 Title [abcdefghijk].mkv", "abcdefghijk"},
                      NamensFall{"2024-05-01 Title [abcdefghijk].MKV", "abcdefghijk"},
                      NamensFall{"2024-05-01 Title [abcdefghijk].Mkv", "abcdefghijk"},
                      NamensFall{"[abcdefghijk].webm", "abcdefghijk"},
                      NamensFall{"T [A-b_C9z0-_X].mov", "A-b_C9z0-_X"},
                      NamensFall{"T [x] [abcdefghijk].m4a", "abcdefghijk"},
                      NamensFall{"T [abcdefghijk].mp4", "abcdefghijk"},
                      NamensFall{"T [abcdefghijk].mp4.part", std::nullopt},
                      NamensFall{"T [abcdefghijk].f137.mp4", std::nullopt},
                      NamensFall{"T [abc].mp4", std::nullopt},
                      NamensFall{"T [abcdefghijkl].mp4", std::nullopt},
                      NamensFall{"T [abcdefgh!jk].mp4", std::nullopt},
                      NamensFall{"T [abcdefgh\xC3\xA4k].mp4", std::nullopt},  // 11 characters, 12 bytes
                      NamensFall{"T [abcdefghijk].MP3", std::nullopt},
                      NamensFall{"T [abcdefghijk].", std::nullopt},
                      NamensFall{"T [abcdefghijk]", std::nullopt},
                      NamensFall{"T [abcdefghijk] .mkv", std::nullopt},
                      NamensFall{"T [ab[defghijk].mkv", std::nullopt},  // the last "[" opens the id
                      NamensFall{".mkv", std::nullopt}));

// A fresh folder tree, removed at the end.
class LadenVorhanden : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device zufall;
        wurzel = fs::temp_directory_path() / ("zuvo-vorhanden-" + std::to_string(zufall()));
        fs::create_directories(wurzel);
        // Reachable for an unprivileged child (see the unreadable folder).
        fs::permissions(wurzel, fs::perms(0755));
    }
    void TearDown() override {
        std::error_code f;
        // A folder with mode none cannot be listed, so without its rights back remove_all would
        // leave the tree behind when not run as root. The error code overloads keep the cleanup
        // from throwing.
        if (fs::exists(wurzel / "gesperrt", f)) fs::permissions(wurzel / "gesperrt", fs::perms::owner_all, f);
        fs::remove_all(wurzel, f);
    }
    // Takes a path relative to the root and creates missing parent folders, so a test can name a
    // deep file in one call.
    void datei(const fs::path& relativ) {
        fs::create_directories((wurzel / relativ).parent_path());
        std::ofstream(wurzel / relativ) << "x";
    }
    fs::path wurzel;
};

TEST_F(LadenVorhanden, BaumMitUnterordnernUndDoppeltenIds) {
    datei("2024-05-01 Titel [abcdefghijk].mkv");
    datei("zwei/2024-06-01 Noch mal [abcdefghijk].mp4");  // same id: listed once
    datei("a/b/c/d/[ABCDEFGHIJK].webm");
    datei("a/T [x] [ccccccccccc].m4a");
    datei("a/T [abcdefghijk].mp4.part");
    datei("a/T [bbbbbbbbbbb].f137.mp4");
    datei("a/T [abc].mp4");
    datei("a/T [abcdefgh!jk].mp4");
    datei("a/T [ddddddddddd].MP3");
    // The folder's own name would pass as a video with the id "eeeeeeeeeee". That id must be
    // missing from the result, while the file inside must be found, so folders are entered and not
    // judged by name.
    datei("Ordner [eeeeeeeeeee].mkv/innen [fffffffffff].MOV");  // a folder named like a video
    fs::create_directories(wurzel / "leer");
    // The matcher ignores order but counts elements, so an id listed twice would fail here.
    EXPECT_THAT(vorhandene_suchen(wurzel),
                UnorderedElementsAre("abcdefghijk", "ABCDEFGHIJK", "ccccccccccc", "fffffffffff"));
}

TEST_F(LadenVorhanden, LinkschleifenEndenUndLinkzielWirdDurchlaufen) {
    datei("a/b/[aaaaaaaaaaa].mkv");
    // A relative link target is resolved from the folder that holds the link, here a/b, so two
    // steps up lead to the root.
    fs::create_directory_symlink("../..", wurzel / "a/b/zurueck");  // back to the root
    fs::create_directory_symlink(wurzel / "a", wurzel / "a/b/nach_a");
    fs::create_symlink("selbst", wurzel / "selbst");  // a link to itself
    // Lies beside the root, not in it, so the walk can reach its file through the link a/extern
    // and no other way. It takes over the root's random suffix.
    const fs::path aussen = wurzel.string() + "-aussen";
    fs::create_directories(aussen);
    std::ofstream(aussen / "x [ggggggggggg].mp4") << "x";
    fs::create_directory_symlink(aussen, wurzel / "a/extern");
    auto ids = vorhandene_suchen(wurzel);
    // TearDown removes just the root, and remove_all deletes a link without following it, so this
    // folder has to go separately. Doing it before the check cleans up even if the check fails.
    fs::remove_all(aussen);
    EXPECT_THAT(ids, UnorderedElementsAre("aaaaaaaaaaa", "ggggggggggg"));
}

TEST_F(LadenVorhanden, VerwaisterLinkZaehltNachSeinemNamen) {
    // Its metadata cannot be read, so it is judged as a file by its name.
    fs::create_symlink(wurzel / "fehlt", wurzel / "weg [hhhhhhhhhhh].mp4");
    // Equally dangling, but its name holds no id, so it must add nothing.
    fs::create_symlink(wurzel / "fehlt", wurzel / "Ordner");
    datei("da [iiiiiiiiiii].mkv");
    EXPECT_THAT(vorhandene_suchen(wurzel), UnorderedElementsAre("hhhhhhhhhhh", "iiiiiiiiiii"));
}

TEST_F(LadenVorhanden, KeinOrdnerGibtLeereListe) {
    datei("datei [abcdefghijk].mkv");
    EXPECT_TRUE(vorhandene_suchen("").empty());
    EXPECT_TRUE(vorhandene_suchen(wurzel / "fehlt").empty());
    // The name alone would yield an id, but a plain file as the starting point still gives an
    // empty list.
    EXPECT_TRUE(vorhandene_suchen(wurzel / "datei [abcdefghijk].mkv").empty());
}

// Runs the walk in a child without privileges (root reads any folder
// whatever its mode) and returns the ids it found.
std::vector<std::string> ohne_rechte_suchen(const fs::path& ziel) {
    // The child sends its ids through this pipe, one per line. Failures come back as a one-element
    // list with a message, which then shows up in the caller's failed comparison.
    int rohr[2];
    if (pipe(rohr) != 0) return {"pipe fehlgeschlagen"};
    pid_t kind = fork();
    if (kind == 0) {
        close(rohr[0]);
        // The group has to change first: once the user id is given up, the process may no longer
        // change its group. A test run without root skips both calls and keeps its own user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::string text;
        for (const auto& id : vorhandene_suchen(ziel)) text += id + "\n";
        // _exit ends the child without exit handlers or flushing stdio buffers copied from the
        // parent, and it never returns into the test runner. Status 3 marks a failed or short
        // write.
        _exit(write(rohr[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    // The parent must close its own copy of the write end, or read would never report the end of
    // the data and the loop below would hang.
    close(rohr[1]);
    std::string text;
    char puffer[256];
    // Reads to the end before waiting for the child; the other way round, a child blocked on a
    // full pipe and a waiting parent would block each other.
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;) text.append(puffer, n);
    close(rohr[0]);
    int status = 0;
    waitpid(kind, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"kind endete mit " + std::to_string(status)};
    std::vector<std::string> ids;
    // Cuts at each newline: "a\nb\n" gives "a" and "b". Text after the last newline would be
    // dropped.
    for (std::size_t anfang = 0, ende; (ende = text.find('\n', anfang)) != std::string::npos; anfang = ende + 1)
        ids.push_back(text.substr(anfang, ende - anfang));
    return ids;
}

TEST_F(LadenVorhanden, UnlesbarerOrdnerWirdUebersprungen) {
    datei("offen/[aaaaaaaaaaa].mkv");
    datei("gesperrt/[bbbbbbbbbbb].mkv");
    datei("zz [ccccccccccc].mp4");
    // Sets the mode explicitly, so that a strict umask cannot lock the child out of this folder as
    // well.
    fs::permissions(wurzel / "offen", fs::perms(0755));
    fs::permissions(wurzel / "gesperrt", fs::perms::none);
    EXPECT_THAT(ohne_rechte_suchen(wurzel), UnorderedElementsAre("aaaaaaaaaaa", "ccccccccccc"));
    // The privileged walk of the same tree does see it: the child's view is the fault.
    if (geteuid() == 0) {
        EXPECT_THAT(vorhandene_suchen(wurzel), UnorderedElementsAre("aaaaaaaaaaa", "bbbbbbbbbbb", "ccccccccccc"));
    }
}

}  // namespace
}  // namespace zuvo
