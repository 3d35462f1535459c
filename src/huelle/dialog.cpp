// The dialog plug-in: the page's open dialog for a folder or a file.
#include <simdjson.h>

#include <algorithm>
#include <cctype>

#include "huelle/argumente.h"
#include "huelle/inneres.h"

namespace zuvo::huelle {

// An open dialog and the call it will answer. oeffnen allocates it and enters it in the shell's
// list; auftrag_beenden takes it out, releases the dialog and deletes it.
struct Dialogauftrag {
    GtkFileChooserNative* dialog;
    Aufruf aufruf;
    App* app;
};

namespace {

std::string json_pfad(const char* pfad) {
    std::string aus = "\"";
    for (unsigned char c : std::string_view(pfad)) {
        if (c == '"' || c == '\\') {
            aus += '\\';
            aus += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            aus += "\\u00";
            aus += hex[c >> 4];
            aus += hex[c & 15];
        } else {
            aus += static_cast<char>(c);
        }
    }
    return aus + "\"";
}

// GTK 3 patterns are case-sensitive: "pdf" becomes "*.[pP][dD][fF]".
std::string muster(std::string_view endung) {
    std::string m = "*.";
    for (unsigned char c : endung) {
        if (std::isalpha(c)) {
            m += '[';
            m += static_cast<char>(std::tolower(c));
            m += static_cast<char>(std::toupper(c));
            m += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            m += '[';
            m += static_cast<char>(c);
            m += ']';
        } else {
            m += static_cast<char>(c);
        }
    }
    return m;
}

// The one place where a request ends, reached from the user's response and from dialoge_verwerfen.
// The pointer is dead afterwards.
void auftrag_beenden(Dialogauftrag* a, std::string antwort) {
    auto& liste = a->app->inneres->dialoge;
    liste.erase(std::remove(liste.begin(), liste.end(), a), liste.end());
    antworten(a->aufruf, std::move(antwort));
    // The handler's data is the request itself, so it must be disconnected before the delete in
    // case the dialog outlives our reference.
    g_signal_handlers_disconnect_by_data(a->dialog, a);
    g_object_unref(a->dialog);
    delete a;
}

void beantwortet(GtkNativeDialog* dialog, gint antwort, gpointer daten) {
    auto* a = static_cast<Dialogauftrag*>(daten);
    // Cancelling, closing, or a choice without a local file name all give the page null rather
    // than an error.
    std::string ergebnis = "null";
    if (antwort == GTK_RESPONSE_ACCEPT) {
        gchar* pfad = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (pfad) ergebnis = json_pfad(pfad);
        g_free(pfad);
    }
    auftrag_beenden(a, std::move(ergebnis));
}

void filter_setzen(GtkFileChooser* waehler, simdjson::dom::array filter) {
    for (auto f : filter) {
        std::string_view name;
        simdjson::dom::array endungen;
        // A group without an extension list is skipped, while a missing name or an entry that is
        // no string is merely left out.
        if (f["extensions"].get_array().get(endungen)) continue;
        GtkFileFilter* ff = gtk_file_filter_new();
        if (!f["name"].get_string().get(name)) gtk_file_filter_set_name(ff, std::string(name).c_str());
        for (auto e : endungen) {
            std::string_view endung;
            if (!e.get_string().get(endung)) gtk_file_filter_add_pattern(ff, muster(endung).c_str());
        }
        gtk_file_chooser_add_filter(waehler, ff);  // takes the floating reference
    }
}

// Returns as soon as the dialog is shown; the call is answered later, in beantwortet or
// dialoge_verwerfen. Errors before that reject it at once.
void oeffnen(Aufruf aufruf) {
    App& app = *aufruf.app;
    // The options and the string views below point into this parser, so it has to live until the
    // function ends.
    Argumente args;
    if (auto s = argumente_lesen(aufruf, args); !s) return (void)ablehnen(aufruf, s.fehler);
    simdjson::dom::object optionen;
    if (auto o = argument(aufruf, args, "options"); !o) return (void)ablehnen(aufruf, o.fehler);
    else if (o->get_object().get(optionen))
        return (void)ablehnen(aufruf,
                              text_ungueltiger_wert(aufruf.befehl, "options", "erwartet ein Objekt"));
    Fenster& f = app.inneres->fenster;
    if (!f.fenster) return (void)ablehnen(aufruf, "Befehl " + aufruf.befehl + ": kein Fenster");

    // Absent or mistyped options keep their defaults.
    bool ordner = false;
    if (optionen["directory"].get_bool().get(ordner)) ordner = false;
    std::string_view titel;
    // ordner must be settled first, because the default title depends on it.
    if (optionen["title"].get_string().get(titel)) titel = ordner ? "Ordner wählen" : "Datei wählen";
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        std::string(titel).c_str(), GTK_WINDOW(f.fenster),
        ordner ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr);
    GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

    std::string_view vorgabe;
    if (!optionen["defaultPath"].get_string().get(vorgabe) && !vorgabe.empty()) {
        // The view is not null-terminated, and the C functions below need a terminated string.
        std::string pfad(vorgabe);
        // The current folder first: a file name alone would not move the view.
        if (g_file_test(pfad.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(waehler, pfad.c_str());
        } else {
            // For "/daten/a.pdf" the view opens in "/daten", and a.pdf is selected only if it
            // exists and a file is wanted.
            gchar* oben = g_path_get_dirname(pfad.c_str());
            gtk_file_chooser_set_current_folder(waehler, oben);
            g_free(oben);
            if (!ordner && g_file_test(pfad.c_str(), G_FILE_TEST_EXISTS))
                gtk_file_chooser_set_filename(waehler, pfad.c_str());
        }
    }
    simdjson::dom::array filter;
    if (!ordner && !optionen["filters"].get_array().get(filter)) filter_setzen(waehler, filter);

    // The call is moved away here, but app refers to the App itself and stays valid.
    auto* auftrag = new Dialogauftrag{dialog, std::move(aufruf), &app};
    // Listed and connected before it is shown, so that a response or a closing window finds the
    // request complete.
    app.inneres->dialoge.push_back(auftrag);
    g_signal_connect(dialog, "response", G_CALLBACK(beantwortet), auftrag);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void dialoge_verwerfen(App& app) {
    // A copy, because auftrag_beenden erases from the list while this loop runs.
    auto offen = app.inneres->dialoge;
    for (Dialogauftrag* a : offen) {
        // Hiding emits no response, so the call is answered explicitly with null.
        gtk_native_dialog_hide(GTK_NATIVE_DIALOG(a->dialog));
        auftrag_beenden(a, "null");
    }
}

Plugin dialog_plugin() {
    Plugin p;
    p.name = "dialog";
    // The key is the full command name, since aufruf_verteilen looks it up unshortened after its
    // permission check.
    p.befehle.emplace("plugin:dialog|open", oeffnen);
    return p;
}

}  // namespace zuvo::huelle
