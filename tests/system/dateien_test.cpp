/*
 * Checks reading, writing and replacing files, running work on a thread with a chosen stack size,
 * and keeping a copy of the program arguments. The file tests share a fixture that makes a fresh
 * folder under /tmp before a test and removes it afterwards, so no test sees files left by
 * another. Errors come back in the returned value, and several tests compare their text exactly.
 */
#include "system/dateien.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "system/argumente.h"
#include "system/faden.h"

namespace zuvo::system {
namespace {

namespace fs = std::filesystem;

struct SystemDateien : ::testing::Test {
    fs::path wurzel;
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        char muster[] = "/tmp/zuvo-dateien-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        wurzel = muster;
    }
    void TearDown() override { fs::remove_all(wurzel); }
};

mode_t modus(const fs::path& p) {
    struct stat info{};
    EXPECT_EQ(::stat(p.c_str(), &info), 0);
    // The mask drops the file type bits, so a regular file with mode 0600 compares equal to 0600.
    return info.st_mode & 07777;
}

TEST_F(SystemDateien, SchreibenUndLesen) {
    // The length of 4 is given because the constructor would otherwise stop at the zero byte and
    // keep just "a".
    std::string inhalt("a\0b\xff", 4);
    inhalt += std::string(200000, 'x');  // more than one read buffer
    ASSERT_TRUE(datei_schreiben(wurzel / "d", inhalt, 0600));
    EXPECT_EQ(modus(wurzel / "d"), 0600u);
    auto gelesen = datei_lesen(wurzel / "d");
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(*gelesen, inhalt);
    // Rewriting truncates and sets the mode again.
    ASSERT_EQ(::chmod((wurzel / "d").c_str(), 0644), 0);
    // The old content was 200004 bytes long; without truncation 200000 of them would still follow
    // "kurz".
    ASSERT_TRUE(datei_schreiben(wurzel / "d", "kurz", 0600));
    EXPECT_EQ(*datei_lesen(wurzel / "d"), "kurz");
    EXPECT_EQ(modus(wurzel / "d"), 0600u);
}

TEST_F(SystemDateien, FehlerNennenPfadUndSystemtext) {
    auto fehlt = datei_lesen(wurzel / "fehlt");
    ASSERT_FALSE(fehlt);
    EXPECT_EQ(fehlt.fehler, (wurzel / "fehlt").string() + ": No such file or directory");
    // Linux lets a folder be opened for reading and reports EISDIR at the read, so checking the
    // open alone would miss this.
    auto ordner = datei_lesen(wurzel);
    ASSERT_FALSE(ordner);
    EXPECT_EQ(ordner.fehler, wurzel.string() + ": Is a directory");
    EXPECT_FALSE(datei_schreiben(wurzel / "kein" / "d", "x"));
}

TEST_F(SystemDateien, ErsetzenUeberTempdatei) {
    fs::path ziel = wurzel / "e.json", temp = wurzel / "e.json.tmp";
    ASSERT_TRUE(datei_ersetzen(ziel, temp, "eins"));
    ASSERT_TRUE(datei_ersetzen(ziel, temp, "zwei"));
    EXPECT_EQ(*datei_lesen(ziel), "zwei");
    EXPECT_FALSE(fs::exists(temp));
    // A temporary file that cannot be written leaves the target as it was.
    fs::create_directory(wurzel / "sperre.tmp");
    // The temporary path is a folder here, so it cannot be opened for writing.
    EXPECT_FALSE(datei_ersetzen(ziel, wurzel / "sperre.tmp", "drei"));
    EXPECT_EQ(*datei_lesen(ziel), "zwei");
    // A rename that fails (target is a non-empty folder) also keeps it.
    fs::create_directories(wurzel / "belegt" / "x");
    auto s = datei_ersetzen(wurzel / "belegt", temp, "vier");
    EXPECT_FALSE(s);
    EXPECT_TRUE(fs::is_directory(wurzel / "belegt"));
}

TEST(SystemFaden, LaeuftMitGewaehltemStapelUndWartet) {
    std::atomic<bool> gelaufen = false;
    std::thread::id faden;
    std::size_t stapel = 0;
    // 3 MiB is neither the default nor the usual ulimit, so it shows the attribute took.
    Status s = im_faden_ausfuehren(3 * 1024 * 1024, [&] {
        pthread_attr_t eigenschaften;
        // A failed ASSERT leaves just this lambda; `gelaufen` then stays false and the check after
        // the call reports it.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &eigenschaften), 0);
        pthread_attr_getstacksize(&eigenschaften, &stapel);
        pthread_attr_destroy(&eigenschaften);
        faden = std::this_thread::get_id();
        gelaufen = true;
    });
    ASSERT_TRUE(s) << s.fehler;
    EXPECT_TRUE(gelaufen);  // waited for
    EXPECT_NE(faden, std::this_thread::get_id());
    EXPECT_EQ(stapel, 3u * 1024 * 1024);
}

TEST(SystemFaden, UnmoeglicherStapelGibtSystemtext) {
    bool gelaufen = false;
    Status s = im_faden_ausfuehren(1, [&] { gelaufen = true; });  // below PTHREAD_STACK_MIN
    ASSERT_FALSE(s);
    EXPECT_EQ(s.fehler, "Invalid argument");
    EXPECT_FALSE(gelaufen);
}

TEST(SystemArgumente, WerdenKopiertUndBytesBleiben) {
    char a0[] = "/usr/bin/zuvo", a1[] = "--theme", a2[] = "\xff\xfe";
    char* argv[] = {a0, a1, a2, nullptr};
    argumente_merken(3, argv);
    // The caller's array now reads "--Xheme", while the copy must still say "--theme".
    a1[2] = 'X';  // later changes to argv do not reach the copy
    EXPECT_EQ(argumente(), (std::vector<std::string>{"/usr/bin/zuvo", "--theme", "\xff\xfe"}));
}

}  // namespace
}  // namespace zuvo::system
