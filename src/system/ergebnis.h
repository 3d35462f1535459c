#pragma once
// A result or a one-line error text: failures are values, never exceptions
// across module borders.
#include <optional>
#include <string>
#include <utility>

namespace zuvo {

template <class T>
struct Ergebnis {
    std::optional<T> wert;
    std::string fehler;

    static Ergebnis ok(T w) { return Ergebnis{std::move(w), {}}; }
    static Ergebnis falsch(std::string f) { return Ergebnis{std::nullopt, std::move(f)}; }

    explicit operator bool() const { return wert.has_value(); }
    T& operator*() { return *wert; }
    const T& operator*() const { return *wert; }
    T* operator->() { return &*wert; }
    const T* operator->() const { return &*wert; }
};

// For operations that give nothing but success or a text.
struct Erfolg {};
using Status = Ergebnis<Erfolg>;
inline Status gelungen() { return Status::ok(Erfolg{}); }

}  // namespace zuvo
