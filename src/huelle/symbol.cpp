// Window icons as GdkPixbufs.
#include <cstring>

#include "huelle/inneres.h"

namespace zuvo::huelle {

// Owns one reference to its image, given back by symbol_freigeben.
struct Symbol {
    GdkPixbuf* bild;
};

void symbol_freigeben(Symbol* s) {
    if (!s) return;
    g_object_unref(s->bild);
    delete s;
}

// Makes a square icon from tightly packed RGBA bytes, scaled if the sizes differ. The length must
// fit exactly: 16 pixels a side need 16 * 16 * 4 = 1024 bytes. Otherwise the result is null; a
// Symbol returned belongs to the caller.
Symbol* symbol_aus_rgba(std::span<const std::uint8_t> rgba, int quellgroesse, int zielgroesse) {
    if (quellgroesse <= 0 || zielgroesse <= 0 ||
        rgba.size() != static_cast<std::size_t>(quellgroesse) * quellgroesse * 4)
        return nullptr;
    GdkPixbuf* bild = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, quellgroesse, quellgroesse);
    if (!bild) return nullptr;
    const int schritt = gdk_pixbuf_get_rowstride(bild);
    guchar* ziel = gdk_pixbuf_get_pixels(bild);
    // Copied row by row, because a pixbuf may pad its rows, which makes schritt larger than four
    // bytes per pixel.
    for (int zeile = 0; zeile < quellgroesse; ++zeile)
        std::memcpy(ziel + zeile * schritt, rgba.data() + zeile * quellgroesse * 4,
                    static_cast<std::size_t>(quellgroesse) * 4);
    if (zielgroesse != quellgroesse) {
        GdkPixbuf* skaliert =
            gdk_pixbuf_scale_simple(bild, zielgroesse, zielgroesse, GDK_INTERP_HYPER);
        // Scaling gives a new image, so the source is released before the check, whether or not
        // scaling worked.
        g_object_unref(bild);
        if (!skaliert) return nullptr;
        bild = skaliert;
    }
    return new Symbol{bild};
}

void fenster_symbole_setzen(Fenster& f, Symbol* gross, Symbol* klein) {
    if (!f.fenster) return;
    GList* liste = nullptr;
    if (gross) liste = g_list_append(liste, gross->bild);
    if (klein) liste = g_list_append(liste, klein->bild);
    gtk_window_set_icon_list(GTK_WINDOW(f.fenster), liste);  // takes its own references
    // Frees the list cells only; the images still belong to their Symbols.
    g_list_free(liste);
}

}  // namespace zuvo::huelle
