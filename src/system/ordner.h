#pragma once
// The user's known folders (XDG) and folder creation.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "system/ergebnis.h"

namespace zuvo::system {

// $XDG_DATA_HOME when it is set and absolute, else $HOME/.local/share;
// nullopt when neither gives an absolute path.
std::optional<std::filesystem::path> datenordner_des_nutzers();

// XDG_VIDEOS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (else
// ~/.config/user-dirs.dirs), read as xdg-user-dir does; nullopt when it is not
// set, not absolute, or the home folder itself (that means "disabled").
std::optional<std::filesystem::path> videoordner_des_nutzers();

// The value of XDG_VIDEOS_DIR in the text of a user-dirs.dirs file: the last
// assignment counts; "$HOME" at the start is replaced by `heim`; the same
// rules as above for what counts as none.
std::optional<std::filesystem::path> videoordner_aus_user_dirs(std::string_view text,
                                                               const std::filesystem::path& heim);

// $TMPDIR when it is set and absolute, else /tmp.
std::filesystem::path temp_ordner();

// Creates `pfad` with every missing parent folder; the last one gets `modus`
// (parents 0755 minus the umask). A folder that exists already is no error and
// keeps its mode. Errors: "<path>: <system text>".
Status ordner_anlegen(const std::filesystem::path& pfad, mode_t modus);

// Succeeds when `pfad` is a real folder (no symbolic link) owned by this
// process's user; else the reason as text.
Status gehoert_dem_nutzer(const std::filesystem::path& pfad);

}  // namespace zuvo::system
