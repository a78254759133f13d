/*
 * Rewrites the words of a line into what a voice should say, for English, German, French and
 * Spanish. It covers money, units, fractions, clock times, ISO dates, numeric ranges, e-mail and
 * web addresses, roman numerals and abbreviations. The line is split on blanks, and Reader walks
 * the words left to right. For each word it tries abbreviations, then two-word patterns, then
 * single-word rules in a fixed order, and the first match wins. A pattern that uses the following
 * word marks that word done with an empty said form, so the output keeps one entry per written
 * word. Any other language passes through unchanged.
 */
#include "conversion/spoken_forms.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

namespace quillon {

namespace {

// kOther stands for every language the tables do not cover. For it each word is said exactly as
// written.
enum class Lang { kEnglish, kGerman, kFrench, kSpanish, kOther };

// Only the primary subtag counts, lower-cased up to the first '-' or '_'. So "de_AT" and "DE-ch"
// both give German, while "pt-BR" gives kOther.
Lang langOf(const std::string& tag) {
    std::string main;
    for (const char c : tag) {
        if (c == '-' || c == '_') break;
        main += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (main == "en") return Lang::kEnglish;
    if (main == "de") return Lang::kGerman;
    if (main == "fr") return Lang::kFrench;
    if (main == "es") return Lang::kSpanish;
    return Lang::kOther;
}

// A phrase in each language, English first.
struct Words {
    const char* en;
    const char* de;
    const char* fr;
    const char* es;
    // kEnglish and kOther both fall to the English text, so every table needs only four columns.
    const char* in(Lang lang) const {
        switch (lang) {
            case Lang::kGerman:
                return de;
            case Lang::kFrench:
                return fr;
            case Lang::kSpanish:
                return es;
            default:
                return en;
        }
    }
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The empty string is not all digits, so callers reject shapes such as "/5" or ":30" with nothing
// before the mark.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// Only the first byte is checked. Any lead byte from 0xC3 up counts, whatever the letter's case,
// so a word that begins with an accented lower-case letter counts as capitalised too.
bool startsUpper(std::string_view s) {
    if (s.empty()) return false;
    const auto c = static_cast<unsigned char>(s[0]);
    return (c >= 'A' && c <= 'Z') || c >= 0xC3;  // a capital, or a letter beyond ASCII
}

// Written punctuation around a word: what stays before and after what is said.
struct Wrapped {
    std::string before, core, after;
};

// Peels opening marks from the front and closing marks, including . , ; : ! ?, from the back. The
// tests for bytes below 0x80 keep a multi-byte character from being split. Example: ("Hi!") gives
// before ( and ", core Hi, and after !, " and ).
Wrapped unwrap(std::string_view word) {
    static const std::string_view kOpen = "([{\"'\xC2\xAB\xE2\x80\x9C\xE2\x80\x98\xC2\xBF\xC2\xA1";
    static const std::string_view kClose = ")]}\"'.,;:!?\xC2\xBB\xE2\x80\x9D\xE2\x80\x99";
    size_t begin = 0, end = word.size();
    while (begin < end && kOpen.find(word[begin]) != std::string_view::npos &&
           static_cast<unsigned char>(word[begin]) < 0x80)
        ++begin;
    while (end > begin && kClose.find(word[end - 1]) != std::string_view::npos &&
           static_cast<unsigned char>(word[end - 1]) < 0x80)
        --end;
    return {std::string(word.substr(0, begin)), std::string(word.substr(begin, end - begin)),
            std::string(word.substr(end))};
}

// A number as written in the language: its whole part's digits (grouping
// separators left out) and its decimals; none when it is no number.
struct Number {
    std::string whole;
    std::string decimals;
};

// The decimal and grouping marks swap with the language. English "1,234.5" gives whole "1234" and
// decimals "5", and German reads "1.234,5" the same way. A grouping mark counts only after some
// digits and before the decimal mark, when exactly three digits follow and then a non-digit or the
// end. So English "12,34" and "1,2345" are not numbers. Any other character, a second decimal
// mark, or a decimal mark first rejects the text.
std::optional<Number> numberOf(std::string_view text, Lang lang) {
    const char decimal = lang == Lang::kEnglish ? '.' : ',';
    const char group = lang == Lang::kEnglish ? ',' : '.';
    Number number;
    bool afterDecimal = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (isDigit(c)) {
            (afterDecimal ? number.decimals : number.whole) += c;
        } else if (c == group && !afterDecimal && !number.whole.empty() &&
                   k + 3 < text.size() + 0 && allDigits(text.substr(k + 1, 3)) &&
                   (k + 4 == text.size() || !isDigit(text[k + 4]))) {
            continue;  // a thousands separator: three digits follow
        } else if (c == decimal && !afterDecimal && !number.whole.empty() && k + 1 < text.size()) {
            afterDecimal = true;
        } else {
            return std::nullopt;
        }
    }
    // The decimal mark's condition requires a character after it, and the loop rejects any such
    // character that is not a digit. A trailing mark therefore never yields a number.
    if (number.whole.empty() || (afterDecimal && number.decimals.empty())) return std::nullopt;
    return number;
}

// Zero decimals still count as one, so "$1.00" takes the singular and "1.5" takes the plural.
bool isOne(const Number& n) {
    return n.whole == "1" &&
           (n.decimals.empty() || std::strtol(n.decimals.c_str(), nullptr, 10) == 0);
}

// --- money ---------------------------------------------------------------

struct Currency {
    const char* sign;
    Words one, many;
};

// The order here is the order moneyOf tries the signs, each first as a prefix and then as a
// suffix.
const Currency kCurrencies[] = {
    {"$", {"dollar", "Dollar", "dollar", "dólar"}, {"dollars", "Dollar", "dollars", "dólares"}},
    {"\xE2\x82\xAC", {"euro", "Euro", "euro", "euro"}, {"euros", "Euro", "euros", "euros"}},
    {"EUR", {"euro", "Euro", "euro", "euro"}, {"euros", "Euro", "euros", "euros"}},
    {"\xC2\xA3", {"pound", "Pfund", "livre", "libra"}, {"pounds", "Pfund", "livres", "libras"}},
    {"\xC2\xA5", {"yen", "Yen", "yen", "yen"}, {"yen", "Yen", "yens", "yenes"}},
    {"USD", {"dollar", "Dollar", "dollar", "dólar"}, {"dollars", "Dollar", "dollars", "dólares"}},
};

// Only an exact match counts. It is used when the currency is a word of its own after the amount,
// as in "30 EUR".
const Currency* currencyNamed(std::string_view text) {
    for (const Currency& c : kCurrencies)
        if (text == c.sign) return &c;
    return nullptr;
}

// The whole part keeps its digits, and non-zero decimals follow the currency name as a bare
// number. English "$12.50" gives "12 dollars 50", and "$1.00" gives "1 dollar".
std::string sayMoney(const Number& amount, const Currency& currency, Lang lang) {
    std::string said = amount.whole + " " + (isOne(amount) ? currency.one : currency.many).in(lang);
    if (!amount.decimals.empty() && std::strtol(amount.decimals.c_str(), nullptr, 10) != 0)
        said += " " + amount.decimals;
    return said;
}

// "$30", "30€", "€12,50": the sign before or after the amount, in one word.
struct Money {
    Number amount;
    const Currency* currency;
};

// The size test leaves at least one byte for the amount. "30EUR" misses every prefix, then matches
// "EUR" as a suffix and gives an amount of 30.
std::optional<Money> moneyOf(const std::string& core, Lang lang) {
    for (const Currency& c : kCurrencies) {
        const std::string sign = c.sign;
        if (core.size() > sign.size() && core.compare(0, sign.size(), sign) == 0) {
            if (auto n = numberOf(std::string_view(core).substr(sign.size()), lang))
                return Money{*n, &c};
        }
        if (core.size() > sign.size() &&
            core.compare(core.size() - sign.size(), sign.size(), sign) == 0) {
            if (auto n =
                    numberOf(std::string_view(core).substr(0, core.size() - sign.size()), lang))
                return Money{*n, &c};
        }
    }
    return std::nullopt;
}

std::optional<std::string> moneyWord(const std::string& core, Lang lang) {
    if (const auto money = moneyOf(core, lang))
        return sayMoney(money->amount, *money->currency, lang);
    return std::nullopt;
}

// "$2.5 million": the amount as written, its scale, then the currency.
bool isScale(std::string_view word) {
    static const std::string_view kScales[] = {
        "thousand",   "million",  "billion",  "trillion",  "Million", "Millionen", "Milliarde",
        "Milliarden", "millions", "milliard", "milliards", "millón",  "millones"};
    for (std::string_view scale : kScales)
        if (word == scale) return true;
    return false;
}

// --- units ---------------------------------------------------------------

struct Unit {
    const char* written;
    Words one, many;
};

const Unit kUnits[] = {
    {"\xE2\x80\xB0",
     {"per mille", "Promille", "pour mille", "por mil"},
     {"per mille", "Promille", "pour mille", "por mil"}},
    {"km/h",
     {"kilometre per hour", "Kilometer pro Stunde", "kilomètre à l'heure", "kilómetro por hora"},
     {"kilometres per hour", "Kilometer pro Stunde", "kilomètres à l'heure",
      "kilómetros por hora"}},
    {"mph",
     {"mile per hour", "Meile pro Stunde", "mile à l'heure", "milla por hora"},
     {"miles per hour", "Meilen pro Stunde", "miles à l'heure", "millas por hora"}},
    {"m/s",
     {"metre per second", "Meter pro Sekunde", "mètre par seconde", "metro por segundo"},
     {"metres per second", "Meter pro Sekunde", "mètres par seconde", "metros por segundo"}},
    {"km\xC2\xB2",
     {"square kilometre", "Quadratkilometer", "kilomètre carré", "kilómetro cuadrado"},
     {"square kilometres", "Quadratkilometer", "kilomètres carrés", "kilómetros cuadrados"}},
    {"m\xC2\xB2",
     {"square metre", "Quadratmeter", "mètre carré", "metro cuadrado"},
     {"square metres", "Quadratmeter", "mètres carrés", "metros cuadrados"}},
    {"m\xC2\xB3",
     {"cubic metre", "Kubikmeter", "mètre cube", "metro cúbico"},
     {"cubic metres", "Kubikmeter", "mètres cubes", "metros cúbicos"}},
    {"km",
     {"kilometre", "Kilometer", "kilomètre", "kilómetro"},
     {"kilometres", "Kilometer", "kilomètres", "kilómetros"}},
    {"cm",
     {"centimetre", "Zentimeter", "centimètre", "centímetro"},
     {"centimetres", "Zentimeter", "centimètres", "centímetros"}},
    {"mm",
     {"millimetre", "Millimeter", "millimètre", "milímetro"},
     {"millimetres", "Millimeter", "millimètres", "milímetros"}},
    {"m", {"metre", "Meter", "mètre", "metro"}, {"metres", "Meter", "mètres", "metros"}},
    {"kg",
     {"kilogram", "Kilogramm", "kilogramme", "kilogramo"},
     {"kilograms", "Kilogramm", "kilogrammes", "kilogramos"}},
    {"mg",
     {"milligram", "Milligramm", "milligramme", "miligramo"},
     {"milligrams", "Milligramm", "milligrammes", "miligramos"}},
    {"g", {"gram", "Gramm", "gramme", "gramo"}, {"grams", "Gramm", "grammes", "gramos"}},
    {"ml",
     {"millilitre", "Milliliter", "millilitre", "mililitro"},
     {"millilitres", "Milliliter", "millilitres", "mililitros"}},
    {"l", {"litre", "Liter", "litre", "litro"}, {"litres", "Liter", "litres", "litros"}},
    {"\xC2\xB0"
     "C",
     {"degree Celsius", "Grad Celsius", "degré Celsius", "grado Celsius"},
     {"degrees Celsius", "Grad Celsius", "degrés Celsius", "grados Celsius"}},
    {"\xC2\xB0"
     "F",
     {"degree Fahrenheit", "Grad Fahrenheit", "degré Fahrenheit", "grado Fahrenheit"},
     {"degrees Fahrenheit", "Grad Fahrenheit", "degrés Fahrenheit", "grados Fahrenheit"}},
    {"kWh",
     {"kilowatt hour", "Kilowattstunde", "kilowattheure", "kilovatio hora"},
     {"kilowatt hours", "Kilowattstunden", "kilowattheures", "kilovatios hora"}},
    {"kW",
     {"kilowatt", "Kilowatt", "kilowatt", "kilovatio"},
     {"kilowatts", "Kilowatt", "kilowatts", "kilovatios"}},
    {"GB",
     {"gigabyte", "Gigabyte", "gigaoctet", "gigabyte"},
     {"gigabytes", "Gigabyte", "gigaoctets", "gigabytes"}},
    {"MB",
     {"megabyte", "Megabyte", "mégaoctet", "megabyte"},
     {"megabytes", "Megabyte", "mégaoctets", "megabytes"}},
    {"kHz",
     {"kilohertz", "Kilohertz", "kilohertz", "kilohercio"},
     {"kilohertz", "Kilohertz", "kilohertz", "kilohercios"}},
    {"Hz", {"hertz", "Hertz", "hertz", "hercio"}, {"hertz", "Hertz", "hertz", "hercios"}},
};

// Only an exact match counts, so "km" never matches inside "km/h".
const Unit* unitNamed(std::string_view text) {
    for (const Unit& u : kUnits)
        if (text == u.written) return &u;
    return nullptr;
}

// Unlike money, the decimals stay inside the number with the language's decimal mark, and grouping
// marks stay dropped. English "1,500 m" gives "1500 metres", and German "2,5 kg" gives "2,5
// Kilogramm".
std::string sayUnit(const Number& amount, const Unit& unit, Lang lang) {
    std::string number = amount.whole;
    if (!amount.decimals.empty()) number += (lang == Lang::kEnglish ? "." : ",") + amount.decimals;
    return number + " " + (isOne(amount) ? unit.one : unit.many).in(lang);
}

// "5km/h", "20°C": the unit written onto its number.
std::optional<std::string> unitWord(const std::string& core, Lang lang) {
    // Splits at the first byte that is not a digit, '.' or ','. Both sides must be non-empty, the
    // tail must be a unit exactly and the head a number. "5km/h" gives "5 kilometres per hour",
    // and "1km" gives "1 kilometre".
    size_t split = 0;
    while (split < core.size() &&
           (isDigit(core[split]) || core[split] == '.' || core[split] == ','))
        ++split;
    if (split == 0 || split == core.size()) return std::nullopt;
    const Unit* unit = unitNamed(std::string_view(core).substr(split));
    if (unit == nullptr) return std::nullopt;
    const auto amount = numberOf(std::string_view(core).substr(0, split), lang);
    if (!amount) return std::nullopt;
    return sayUnit(*amount, *unit, lang);
}

// --- fractions, times, dates, ranges ---------------------------------------

std::optional<std::string> fractionWord(const std::string& core, Lang lang) {
    // The numerator must be one to three digits and the denominator one or two, because three or
    // more bytes after the slash are rejected.
    const size_t slash = core.find('/');
    if (slash == std::string::npos || !allDigits(core.substr(0, slash)) ||
        !allDigits(core.substr(slash + 1)) || core.size() - slash > 3 || slash > 3)
        return std::nullopt;
    const std::string top = core.substr(0, slash);
    const int bottom = std::atoi(core.substr(slash + 1).c_str());
    // A denominator below 2 or a numerator of zero is not a fraction: "3/1" and "0/4" stay as
    // written.
    if (bottom < 2 || std::atoi(top.c_str()) == 0) return std::nullopt;
    const bool one = top == "1";
    static const std::map<int, std::pair<Words, Words>> kParts = {
        {2, {{"half", "halb", "demi", "medio"}, {"halves", "Halbe", "demis", "medios"}}},
        {3, {{"third", "Drittel", "tiers", "tercio"}, {"thirds", "Drittel", "tiers", "tercios"}}},
        {4,
         {{"quarter", "Viertel", "quart", "cuarto"}, {"quarters", "Viertel", "quarts", "cuartos"}}},
        {5,
         {{"fifth", "Fünftel", "cinquième", "quinto"},
          {"fifths", "Fünftel", "cinquièmes", "quintos"}}},
        {6,
         {{"sixth", "Sechstel", "sixième", "sexto"}, {"sixths", "Sechstel", "sixièmes", "sextos"}}},
        {8,
         {{"eighth", "Achtel", "huitième", "octavo"},
          {"eighths", "Achtel", "huitièmes", "octavos"}}},
        {10,
         {{"tenth", "Zehntel", "dixième", "décimo"}, {"tenths", "Zehntel", "dixièmes", "décimos"}}},
    };
    const auto part = kParts.find(bottom);
    // A denominator without a word of its own is read plainly: "5/7" gives "5 over 7", or "5 durch
    // 7" in German.
    if (part == kParts.end()) {
        static const Words kOver = {"over", "durch", "sur", "entre"};
        return top + " " + kOver.in(lang) + " " + std::to_string(bottom);
    }
    // Only a numerator written exactly "1" takes the article: "1/2" gives "one half" and "3/4"
    // gives "3 quarters".
    if (one) {
        static const Words kA = {"one", "ein", "un", "un"};
        return std::string(kA.in(lang)) + " " + part->second.first.in(lang);
    }
    return top + " " + part->second.second.in(lang);
}

// Declared here because timeWord needs French hour words and comes before the definition.
std::string frenchCardinal(int n);

// The hour must be one or two digits from 0 to 23, and the minutes exactly two digits from 00 to
// 59. In English "9:05" gives "9 oh 5", "9:00" gives "9 o'clock" and "14:30" gives "14 30". In
// German "9:05" gives "9 Uhr 5". In Spanish "9:00" gives "9 en punto".
std::optional<std::string> timeWord(const std::string& core, Lang lang) {
    const size_t colon = core.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 ||
        !allDigits(core.substr(0, colon)) || core.size() - colon != 3 ||
        !allDigits(core.substr(colon + 1)))
        return std::nullopt;
    const int hours = std::atoi(core.substr(0, colon).c_str());
    const int minutes = std::atoi(core.substr(colon + 1).c_str());
    if (hours > 23 || minutes > 59) return std::nullopt;
    const std::string h = std::to_string(hours);
    const std::string m = std::to_string(minutes);
    switch (lang) {
        case Lang::kGerman:
            return h + " Uhr" + (minutes == 0 ? "" : " " + m);
        case Lang::kFrench: {
            // In words, so the engine binds them: "neuf heures" is "neuv heures".
            std::string hw = frenchCardinal(hours);
            // The hour word takes the feminine form to agree with "heure": 1 gives "une heure",
            // and 21 gives "vingt et une heures".
            if (hw.size() >= 2 && hw.compare(hw.size() - 2, 2, "un") == 0) hw += "e";
            return hw + (hours == 1 ? " heure" : " heures") + (minutes == 0 ? "" : " " + m);
        }
        case Lang::kSpanish:
            return h + (minutes == 0 ? " en punto" : " y " + m);
        default:
            if (minutes == 0) return h + " o'clock";
            return h + " " + (minutes < 10 ? "oh " + m : m);
    }
}

// The index is the month minus one. Words::in picks the language, so kOther gets the English
// names.
const std::array<Words, 12> kMonthNames = {{
    {"January", "Januar", "janvier", "enero"},
    {"February", "Februar", "février", "febrero"},
    {"March", "März", "mars", "marzo"},
    {"April", "April", "avril", "abril"},
    {"May", "Mai", "mai", "mayo"},
    {"June", "Juni", "juin", "junio"},
    {"July", "Juli", "juillet", "julio"},
    {"August", "August", "août", "agosto"},
    {"September", "September", "septembre", "septiembre"},
    {"October", "Oktober", "octobre", "octubre"},
    {"November", "November", "novembre", "noviembre"},
    {"December", "Dezember", "décembre", "diciembre"},
}};

// The month a name gives in the language, 1 to 12; 0 for none.
int monthNamed(std::string_view name, Lang lang) {
    // Only the document's language is searched, with exact case, so German "Dezember" matches but
    // "dezember" and "December" do not.
    for (size_t k = 0; k < kMonthNames.size(); ++k)
        if (name == kMonthNames[k].in(lang)) return static_cast<int>(k) + 1;
    return 0;
}

// German ordinals up to 39, without their ending ("vierzehnt" + "en").
std::optional<std::string> germanOrdinalStem(int n) {
    // Below 20 the stem comes from the table. From 20 to 39 it is the ones, "und", then the tens
    // stem: 21 gives "einundzwanzigst", and 30 gives "dreißigst". Outside 1 to 39 there is no
    // stem.
    static const char* kUnits[] = {"",          "erst",      "zweit",     "dritt",     "viert",
                                   "fünft",     "sechst",    "siebt",     "acht",      "neunt",
                                   "zehnt",     "elft",      "zwölft",    "dreizehnt", "vierzehnt",
                                   "fünfzehnt", "sechzehnt", "siebzehnt", "achtzehnt", "neunzehnt"};
    static const char* kOnes[] = {"",     "ein",   "zwei",   "drei", "vier",
                                  "fünf", "sechs", "sieben", "acht", "neun"};
    if (n < 1 || n > 39) return std::nullopt;
    if (n < 20) return std::string(kUnits[n]);
    const std::string tens = n < 30 ? "zwanzigst" : "dreißigst";
    return n % 10 == 0 ? tens : std::string(kOnes[n % 10]) + "und" + tens;
}

// The German ending after the word before: "am vierzehnten", "der vierzehnte",
// else "vierzehnter".
std::string germanEnding(std::string_view before) {
    // Prepositions such as "am", "vom" and "bis", and "den" and "dem", give "vierzehnten". "der",
    // "die" and "das" give "vierzehnte". Any other word, or none, gives "vierzehnter". Matching is
    // exact, case included.
    static const std::string_view kDative[] = {"am",  "vom", "zum", "im",  "bis", "ab",   "seit",
                                               "den", "dem", "Am",  "Vom", "Ab",  "Seit", "Bis"};
    static const std::string_view kArticle[] = {"der", "die", "das", "Der", "Die", "Das"};
    for (std::string_view w : kDative)
        if (before == w) return "en";
    for (std::string_view w : kArticle)
        if (before == w) return "e";
    return "er";
}

// French numbers up to 99 in words, and their ordinals ("vingt et unième").
std::string frenchCardinal(int n) {
    // Expects 0 to 99. 21 gives "vingt et un" and 34 gives "trente-quatre". 71 is special, 75
    // recurses on 15 to give "soixante-quinze", and 81 recurses on 1 to give "quatre-vingt-un".
    static const char* kSmall[] = {"zéro",   "un",    "deux",     "trois",    "quatre",
                                   "cinq",   "six",   "sept",     "huit",     "neuf",
                                   "dix",    "onze",  "douze",    "treize",   "quatorze",
                                   "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
    static const char* kTens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};
    if (n < 20) return kSmall[n];
    if (n < 70) {
        const std::string tens = kTens[n / 10];
        if (n % 10 == 0) return tens;
        return tens + (n % 10 == 1 ? " et un" : "-" + std::string(kSmall[n % 10]));
    }
    if (n < 80) return n == 71 ? "soixante et onze" : "soixante-" + frenchCardinal(n - 60);
    if (n == 80) return "quatre-vingts";
    return "quatre-vingt-" + frenchCardinal(n - 80);
}

// 1 has its own forms, and `feminine` matters only there. Every other number builds on the
// cardinal.
std::optional<std::string> frenchOrdinal(int n, bool feminine) {
    if (n < 1 || n > 99) return std::nullopt;
    if (n == 1) return std::string(feminine ? "première" : "premier");
    std::string word = frenchCardinal(n);
    if (word.size() >= 5 && word.compare(word.size() - 5, 5, "vingts") == 0) word.pop_back();
    // A final 'e' is dropped: "quatre" becomes "quatrième" and "onze" becomes "onzième".
    if (word.back() == 'e') word.pop_back();
    // "cinq" gains a 'u' to give "cinquième", and "neuf" ends in 'v' to give "dix-neuvième". 21
    // simply appends, giving "vingt et unième".
    if (word.size() >= 4 && word.compare(word.size() - 4, 4, "cinq") == 0) word += "u";
    if (word.size() >= 4 && word.compare(word.size() - 4, 4, "neuf") == 0) word.back() = 'v';
    return word + "ième";
}

std::string englishOrdinalSuffix(int value) {
    // Numbers ending in 11 to 13 take "th" whatever their last digit: 11 gives "11th" and 112
    // gives "112th", but 21 gives "21st" and 22 gives "22nd".
    if (value % 100 >= 11 && value % 100 <= 13) return "th";
    switch (value % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

// An ISO date said as a date; `before` is the word before it, whose case a
// German ordinal follows.
std::optional<std::string> dateWord(const std::string& core, Lang lang, std::string_view before) {
    // Only the shape YYYY-MM-DD counts, with a month from 1 to 12 and a day from 1 to 31.
    if (core.size() != 10 || core[4] != '-' || core[7] != '-' || !allDigits(core.substr(0, 4)) ||
        !allDigits(core.substr(5, 2)) || !allDigits(core.substr(8, 2)))
        return std::nullopt;
    const int month = std::atoi(core.substr(5, 2).c_str());
    const int day = std::atoi(core.substr(8, 2).c_str());
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const std::string name = kMonthNames[static_cast<size_t>(month - 1)].in(lang);
    const std::string year = core.substr(0, 4);
    const std::string d = std::to_string(day);
    switch (lang) {
        case Lang::kGerman:
            // The day is between 1 and 31 here, inside germanOrdinalStem's 1 to 39, so a stem is
            // always there. Its ending follows the word before, as in "am vierzehnten".
            return *germanOrdinalStem(day) + germanEnding(before) + " " + name + " " + year;
        case Lang::kFrench:
            return (day == 1 ? std::string("premier") : d) + " " + name + " " + year;
        case Lang::kSpanish:
            return d + " de " + name + " de " + year;
        default:
            // English gives the month name, the day with its suffix, a comma, then the year: day
            // 22 is said as "22nd".
            return name + " " + d + englishOrdinalSuffix(day) + ", " + year;
    }
}

std::optional<std::string> rangeWord(const std::string& core, Lang lang) {
    static const std::string kEnDash = "\xE2\x80\x93";
    // An en dash is looked for first. Only if there is none does a hyphen count.
    size_t dash = core.find(kEnDash);
    size_t width = kEnDash.size();
    if (dash == std::string::npos) {
        dash = core.find('-');
        width = 1;
    }
    // Both sides must be all digits, each at most six long.
    if (dash == std::string::npos || !allDigits(core.substr(0, dash)) ||
        !allDigits(core.substr(dash + width)) || dash > 6 || core.size() - dash - width > 6)
        return std::nullopt;
    if (width == 1) {
        // A hyphen also joins phone numbers and scores ("555-1234", "3-2"): a
        // range only rises, between numbers of one size, small ones, or a year
        // and its last two digits ("1990-95").
        const std::string from = core.substr(0, dash);
        const std::string to = core.substr(dash + 1);
        const long a = std::atol(from.c_str());
        const long b = std::atol(to.c_str());
        const bool rises = (from.size() == to.size() && a < b) ||
                           (from.size() <= 2 && to.size() <= 3 && a < b) ||
                           (from.size() == 4 && to.size() == 2 && a % 100 < b);
        // With a hyphen, "5-12" and "10-20" are ranges. "555-1234" and "3-2" are not, and neither
        // is "1-05", because its end begins with '0'.
        if (!rises || to[0] == '0') return std::nullopt;
    }
    static const Words kTo = {"to", "bis", "à", "a"};
    // "10-20" gives "10 to 20" in English and "10 bis 20" in German.
    return core.substr(0, dash) + " " + kTo.in(lang) + " " + core.substr(dash + width);
}

// --- addresses ---------------------------------------------------------

bool addressCharacter(char c) {
    // '@' is not in this set; emailWord checks it separately.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
           c == '+';
}

// "example.com" said: its parts with "dot" between.
std::string sayHost(std::string_view host, Lang lang) {
    // Splits at every dot, and a run of dots keeps its empty parts: "a.b.c" gives "a dot b dot c",
    // or "a Punkt b Punkt c" in German. Text without a dot comes back unchanged.
    static const Words kDot = {"dot", "Punkt", "point", "punto"};
    std::string said;
    size_t start = 0;
    for (;;) {
        const size_t dot = host.find('.', start);
        said += std::string(host.substr(start, dot - start));
        if (dot == std::string_view::npos) break;
        said += std::string(" ") + kDot.in(lang) + " ";
        start = dot + 1;
    }
    return said;
}

// Requires exactly one '@' with something before it, and a host that has a dot but neither starts
// nor ends with one. Every other character must be an address character. The local part and the
// host both go through sayHost, joined by the language's word for "at".
std::optional<std::string> emailWord(const std::string& core, Lang lang) {
    const size_t at = core.find('@');
    if (at == std::string::npos || at == 0 || core.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    const std::string host = core.substr(at + 1);
    if (host.find('.') == std::string::npos || host.front() == '.' || host.back() == '.')
        return std::nullopt;
    for (const char c : core)
        if (c != '@' && !addressCharacter(c)) return std::nullopt;
    static const Words kAt = {"at", "at", "arobase", "arroba"};
    return sayHost(core.substr(0, at), lang) + " " + kAt.in(lang) + " " + sayHost(host, lang);
}

std::optional<std::string> webWord(const std::string& core, Lang lang) {
    std::string rest = core;
    for (const char* scheme : {"https://", "http://"}) {
        if (rest.rfind(scheme, 0) == 0) rest.erase(0, std::char_traits<char>::length(scheme));
    }
    if (rest.size() == core.size() && rest.rfind("www.", 0) != 0) return std::nullopt;
    if (rest.rfind("www.", 0) == 0) rest.erase(0, 4);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (host.empty() || host.find('.') == std::string::npos) return std::nullopt;
    static const Words kSlash = {"slash", "Schrägstrich", "slash", "barra"};
    std::string said = sayHost(host, lang);
    if (slash != std::string::npos) {
        // The loop runs once over the whole path. The inner loop then walks it one '/' at a time.
        for (const std::string& part : {rest.substr(slash + 1)}) {
            size_t start = 0;
            for (;;) {
                const size_t next = part.find('/', start);
                said += std::string(" ") + kSlash.in(lang) + " " +
                        sayHost(std::string_view(part).substr(start, next - start), lang);
                if (next == std::string::npos) break;
                start = next + 1;
            }
        }
    }
    return said;
}

// --- roman numerals ------------------------------------------------------

int romanValue(std::string_view text) {
    // Reads only numerals made of XL, X, IX, V, IV and I, tried in that order, each taken as often
    // as it repeats. "XIV" is X (10) then IV (4), giving 14. More than three of one numeral in a
    // row gives 0, so "IIII" gives 0. Empty text, text over seven bytes, and anything left unread,
    // lower case included, also give 0.
    static const std::pair<const char*, int> kNumerals[] = {{"XL", 40}, {"X", 10}, {"IX", 9},
                                                            {"V", 5},   {"IV", 4}, {"I", 1}};
    if (text.empty() || text.size() > 7) return 0;
    int value = 0;
    size_t at = 0;
    int repeats = 0;
    const char* last = nullptr;
    for (const auto& [numeral, amount] : kNumerals) {
        const size_t n = std::char_traits<char>::length(numeral);
        while (text.substr(at, n) == numeral) {
            // `last` is compared by pointer, so it identifies the table entry, and `repeats`
            // counts a run of one entry.
            repeats = last == numeral ? repeats + 1 : 1;
            last = numeral;
            if (repeats > 3) return 0;
            value += amount;
            at += n;
        }
    }
    return at == text.size() ? value : 0;
}

// Words after which a roman numeral is a number: "Chapter IV".
bool numberedByRoman(std::string_view word, Lang lang) {
    // Compared byte by byte without case, at equal length, so "CHAPTER" and "chapter" both count.
    // kOther has no words.
    static const std::map<Lang, std::vector<std::string_view>> kWords = {
        {Lang::kEnglish, {"Chapter", "Part", "Book", "Volume", "Act", "Scene", "Section", "Canto"}},
        {Lang::kGerman, {"Kapitel", "Teil", "Buch", "Band", "Akt", "Szene", "Abschnitt"}},
        {Lang::kFrench, {"Chapitre", "Partie", "Livre", "Tome", "Acte", "Scène", "Section"}},
        {Lang::kSpanish, {"Capítulo", "Parte", "Libro", "Tomo", "Acto", "Escena", "Sección"}},
    };
    const auto found = kWords.find(lang);
    if (found == kWords.end()) return false;
    for (std::string_view w : found->second) {
        if (word.size() == w.size()) {
            bool same = true;
            for (size_t k = 0; k < w.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(word[k])) ==
                       std::tolower(static_cast<unsigned char>(w[k]));
            if (same) return true;
        }
    }
    return false;
}

// A ruler's number after a name: "Henry VIII".
std::optional<std::string> rulerNumber(int value, Lang lang) {
    // Callers pass 1 to 39. English gives "the 8th". German capitalises the stem and adds "e", so
    // 8 gives "der Achte". French keeps digits except "premier". Spanish uses words up to ten and
    // digits above.
    switch (lang) {
        case Lang::kEnglish:
            return "the " + std::to_string(value) + englishOrdinalSuffix(value);
        case Lang::kGerman: {
            auto stem = germanOrdinalStem(value);
            if (!stem) return std::nullopt;
            stem->front() =
                static_cast<char>(std::toupper(static_cast<unsigned char>(stem->front())));
            return "der " + *stem + "e";
        }
        case Lang::kFrench:
            return value == 1 ? std::string("premier") : std::to_string(value);
        case Lang::kSpanish: {
            static const char* kOrdinals[] = {"primero", "segundo", "tercero", "cuarto", "quinto",
                                              "sexto",   "séptimo", "octavo",  "noveno", "décimo"};
            // The value is at least 1 here, so the index stays inside the table.
            if (value <= 10) return std::string(kOrdinals[value - 1]);
            return std::to_string(value);
        }
        default:
            return std::nullopt;
    }
}

// Capitalised words that take a number, not a ruler's ordinal: "World War II".
bool countsBeforeNumber(std::string_view word) {
    // Exact, case-sensitive match.
    static const std::string_view kWords[] = {"War",   "Phase",  "Type",  "Class",   "Level",
                                              "Stage", "Grade",  "Model", "Mark",    "Vatican",
                                              "Bowl",  "Apollo", "Star",  "Fantasy", "Windows",
                                              "Apple", "Gemini", "Rocky", "Final",   "Part"};
    for (std::string_view w : kWords)
        if (word == w) return true;
    return false;
}

// --- abbreviations ---------------------------------------------------------

struct Abbreviation {
    Lang lang;
    const char* written;  // as a word of the line, with its full stops
    const char* said;
    bool beforeName = false;          // said so only before a capitalised word
    const char* afterName = nullptr;  // said so after one ("Elm St.")
};

// Each entry applies only to its own language. abbreviation() returns the first entry whose
// spelling matches, so English "Dr." and "St." carry both readings in one entry.
const Abbreviation kAbbreviations[] = {
    {Lang::kEnglish, "e.g.", "for example"},
    {Lang::kEnglish, "i.e.", "that is"},
    {Lang::kEnglish, "etc.", "et cetera"},
    {Lang::kEnglish, "Dr.", "Doctor", true, "Drive"},
    {Lang::kEnglish, "St.", "Saint", true, "Street"},
    {Lang::kEnglish, "approx.", "approximately"},
    {Lang::kEnglish, "vs.", "versus"},
    {Lang::kGerman, "z.B.", "zum Beispiel"},
    {Lang::kGerman, "d.h.", "das heißt"},
    {Lang::kGerman, "usw.", "und so weiter"},
    {Lang::kGerman, "bzw.", "beziehungsweise"},
    {Lang::kGerman, "ca.", "circa"},
    {Lang::kGerman, "Nr.", "Nummer"},
    {Lang::kGerman, "Dr.", "Doktor", true},
    {Lang::kGerman, "u.a.", "unter anderem"},
    {Lang::kFrench, "etc.", "et cetera"},
    {Lang::kFrench, "c.-à-d.", "c'est-à-dire"},
    {Lang::kFrench, "M.", "Monsieur", true},
    {Lang::kFrench, "Mme", "Madame", true},
    {Lang::kFrench, "Dr", "Docteur", true},
    {Lang::kSpanish, "etc.", "etcétera"},
    {Lang::kSpanish, "Sr.", "señor", true},
    {Lang::kSpanish, "Sra.", "señora", true},
    {Lang::kSpanish, "Dr.", "doctor", true},
    {Lang::kSpanish, "Ud.", "usted"},
};

// Abbreviations written as two words: "z. B.", "p. ex.".
struct SplitAbbreviation {
    Lang lang;
    const char* first;
    const char* second;
    const char* said;
};

// Used only when the first part has no clause mark after its own full stop.
const SplitAbbreviation kSplitAbbreviations[] = {
    {Lang::kGerman, "z.", "B.", "zum Beispiel"},  {Lang::kGerman, "d.", "h.", "das heißt"},
    {Lang::kGerman, "u.", "a.", "unter anderem"}, {Lang::kFrench, "p.", "ex.", "par exemple"},
    {Lang::kSpanish, "p.", "ej.", "por ejemplo"},
};

// The word without what ends its sentence or clause after its own full stop.
std::string_view withoutClause(std::string_view word, std::string& after) {
    // Trailing , ; : ) ! ? move to the front of `after`, keeping their order, while full stops
    // stay on the word. "etc.)," gives "etc." with ")," after it.
    while (!word.empty() && (word.back() == ',' || word.back() == ';' || word.back() == ':' ||
                             word.back() == ')' || word.back() == '!' || word.back() == '?')) {
        after.insert(after.begin(), word.back());
        word.remove_suffix(1);
    }
    return word;
}

// A full stop that ended a sentence as well as the abbreviation is kept.
std::string sentenceEnd(const std::vector<std::string_view>& words, size_t next) {
    // The full stop is put back when the abbreviation is the line's last word or the next word
    // starts with a capital. "etc. The" gives "et cetera." and "etc. and" gives "et cetera".
    return next >= words.size() || startsUpper(words[next]) ? "." : "";
}

// Holds the line's words as views into the caller's line, one said form per word, and a flag per
// word taken by the word before it. A taken word is skipped and keeps an empty said form.
class Reader {
  public:
    Reader(std::vector<std::string_view> words, Lang lang)
        : words_(std::move(words)), lang_(lang), said_(words_.size()), done_(words_.size()) {}

    std::vector<std::string> read() {
        for (size_t k = 0; k < words_.size(); ++k) {
            if (done_[k]) continue;
            said_[k] = sayWord(k);
        }
        return said_;
    }

  private:
    // Word `k`'s words said, and those of a word after it it takes with it.
    std::string sayWord(size_t k) {
        const std::string_view word = words_[k];
        // Abbreviations are matched on the raw word, before any punctuation is peeled, because
        // their own full stops are part of the spelling.
        if (auto said = abbreviation(k)) return *said;
        const Wrapped w = unwrap(word);
        const std::string& core = w.core;
        // A word that is all punctuation comes back as written.
        if (core.empty()) return std::string(word);
        // The word before is given without its punctuation, for the case a German date ordinal
        // follows.
        const std::string before = k > 0 ? unwrap(words_[k - 1]).core : std::string();
        // The order below sets precedence: two-word patterns, roman numerals after names, ISO
        // dates, French ordinals, then the single-word rules in the listed order. The first match
        // wins, and the word's wrapping punctuation is put back around the said form.
        if (auto said = withNext(k, w)) return *said;
        if (auto said = rulerOrCount(k, w)) return *said;
        if (auto said = dateWord(core, lang_, before)) return w.before + *said + w.after;
        if (lang_ == Lang::kFrench) {
            if (auto said = frenchOrdinalWord(core)) return w.before + *said + w.after;
        }
        for (auto rule :
             {emailWord, webWord, timeWord, moneyWord, unitWord, fractionWord, rangeWord}) {
            if (auto said = rule(core, lang_)) return w.before + *said + w.after;
        }
        // No rule matched, so the word stays exactly as written, punctuation included.
        return std::string(word);
    }

    // Patterns over this word and the next: an amount and its currency, a
    // number and its unit, "Chapter IV", "9:05 Uhr", "14. Dezember".
    std::optional<std::string> withNext(size_t k, const Wrapped& w) {
        // Every pattern here needs a next word with no opening punctuation of its own.
        if (k + 1 >= words_.size()) return std::nullopt;
        const std::string& core = w.core;
        const Wrapped next = unwrap(words_[k + 1]);
        if (!next.before.empty()) return std::nullopt;
        // German "14. Dezember": a number of up to two digits, ending in a full stop and followed
        // by a month name, becomes an ordinal in the case the previous word calls for. "am 14.
        // Dezember" gives "am vierzehnten Dezember". The month is kept raw, with its punctuation.
        if (lang_ == Lang::kGerman && w.after == "." && monthNamed(next.core, lang_) > 0) {
            const auto stem = allDigits(core) && core.size() <= 2
                                  ? germanOrdinalStem(std::atoi(core.c_str()))
                                  : std::nullopt;
            if (stem) {
                const std::string previous = k > 0 ? unwrap(words_[k - 1]).core : std::string();
                return take(k + 1, w.before + *stem + germanEnding(previous) + " " +
                                       std::string(words_[k + 1]));
            }
        }
        // Every other pattern needs the first word to end bare, so "30, EUR" is not joined.
        if (!w.after.empty()) return std::nullopt;
        // "$2.5 million" gives "2.5 million dollars": the amount without its sign, the scale, then
        // the plural currency name.
        if (const auto money = moneyOf(core, lang_); money && isScale(next.core)) {
            // A sign found at position 0 was a prefix. Otherwise it was a suffix and is cut from
            // the end.
            const std::string written =
                core.find(money->currency->sign) == 0
                    ? core.substr(std::string_view(money->currency->sign).size())
                    : core.substr(0, core.size() - std::string_view(money->currency->sign).size());
            return take(k + 1, w.before + written + " " + next.core + " " +
                                   money->currency->many.in(lang_) + next.after);
        }
        // A bare number followed by a currency word or a unit word: "30 EUR" gives "30 euros", and
        // "1 kg" gives "1 kilogram".
        if (const auto amount = numberOf(core, lang_)) {
            if (const Currency* c = currencyNamed(next.core))
                return take(k + 1, w.before + sayMoney(*amount, *c, lang_) + next.after);
            if (const Unit* u = unitNamed(next.core))
                return take(k + 1, w.before + sayUnit(*amount, *u, lang_) + next.after);
        }
        // "Chapter IV" gives "Chapter 4".
        if (numberedByRoman(core, lang_)) {
            if (const int value = romanValue(next.core); value > 0)
                return take(k + 1, w.before + core + " " + std::to_string(value) + next.after);
        }
        // German "9:05 Uhr" gives "9 Uhr 5", so "Uhr" is said only once.
        if (lang_ == Lang::kGerman && next.core == "Uhr") {
            if (auto time = timeWord(core, lang_))
                return take(k + 1, w.before + *time + next.after);
        }
        return std::nullopt;
    }

    // A roman numeral after a capitalised word: a ruler's ordinal ("Henry
    // VIII"), or after words that count a plain number ("World War II").
    std::optional<std::string> rulerOrCount(size_t k, const Wrapped& w) {
        if (k == 0) return std::nullopt;
        const Wrapped before = unwrap(words_[k - 1]);
        // The word before must start with a capital, end bare, not be a numeral itself, and not be
        // a word such as "Chapter" that withNext handles.
        if (!startsUpper(before.core) || !before.after.empty() || romanValue(before.core) != 0 ||
            numberedByRoman(before.core, lang_))
            return std::nullopt;
        // Turns "François Ier" into "François premier".
        if (lang_ == Lang::kFrench && (w.core == "Ier" || w.core == "Ire"))
            return w.before + (w.core == "Ier" ? "premier" : "première") + w.after;
        // One-letter numerals are not read, so a lone "I" or "V" stays a word. Values of 40 and
        // above are rejected.
        const int value = w.core.size() >= 2 ? romanValue(w.core) : 0;
        if (value <= 0 || value >= 40) return std::nullopt;
        // "World War II" gives "World War 2", while "Henry VIII" gives "Henry the 8th".
        if (countsBeforeNumber(before.core)) return w.before + std::to_string(value) + w.after;
        auto number = rulerNumber(value, lang_);
        if (!number) return std::nullopt;
        // German writes a full stop after the ordinal: "Heinrich VIII. kam" gives "Heinrich der
        // Achte kam". The stop stays before a capital or at the line's end, where it may also end
        // the sentence.
        std::string after = w.after;
        // German writes the ordinal's full stop: "Heinrich VIII. kam".
        if (lang_ == Lang::kGerman && !after.empty() && after.front() == '.' &&
            k + 1 < words_.size() && !startsUpper(words_[k + 1]))
            after.erase(0, 1);
        return w.before + *number + after;
    }

    // "2e", "21ème", "XIXe": a French ordinal.
    static std::optional<std::string> frenchOrdinalWord(const std::string& core) {
        // "2e" gives "deuxième", "21ème" gives "vingt et unième", "XIXe" gives "dix-neuvième",
        // "1er" gives "premier" and "1re" gives "première". "er" and "re" go only with 1 and the
        // other endings only without it, so "1e" and "2er" stay. Digits may be at most two long,
        // and a roman numeral needs at least two letters.
        for (const char* ending : {"ème", "eme", "e", "er", "re"}) {
            const size_t n = std::char_traits<char>::length(ending);
            if (core.size() <= n || core.compare(core.size() - n, n, ending) != 0) continue;
            const std::string number = core.substr(0, core.size() - n);
            const int value = allDigits(number) && number.size() <= 2 ? std::atoi(number.c_str())
                              : number.size() >= 2                    ? romanValue(number)
                                                                      : 0;
            const bool first = std::string_view(ending) == "er" || std::string_view(ending) == "re";
            if (value <= 0 || first != (value == 1)) continue;
            return frenchOrdinal(value, std::string_view(ending) == "re");
        }
        return std::nullopt;
    }

    std::optional<std::string> abbreviation(size_t k) {
        std::string after;
        // Clause marks are set aside first, so "etc.," still matches "etc.". They follow the said
        // form.
        const std::string_view word = withoutClause(words_[k], after);
        for (const Abbreviation& a : kAbbreviations) {
            if (a.lang != lang_ || word != a.written) continue;
            // "St. James" is a saint, "Elm St." a street, whatever follows it.
            const bool afterName = a.afterName && k > 0 && startsUpper(words_[k - 1]) &&
                                   unwrap(words_[k - 1]).after.empty() && !beginsSentence(k - 1);
            // "Elm St." gives "Elm Street": the word before is capitalised, ends bare and does not
            // begin its sentence.
            if (afterName) return std::string(a.afterName) + sentenceEnd(words_, k + 1) + after;
            // A reading that comes before a name needs a capitalised next word. Otherwise later
            // entries are tried, and with no match the word goes on to the other rules.
            if (a.beforeName && (k + 1 >= words_.size() || !startsUpper(words_[k + 1]))) continue;
            // A title's full stop is not put back, so "Dr. Smith" gives "Doctor Smith". Other
            // abbreviations get sentenceEnd, but only when no clause mark follows.
            const bool stop = word.back() == '.' && after.empty() && !a.beforeName;
            return std::string(a.said) + (stop ? sentenceEnd(words_, k + 1) : "") + after;
        }
        if (k + 1 < words_.size()) {
            std::string secondAfter;
            const std::string_view second = withoutClause(words_[k + 1], secondAfter);
            for (const SplitAbbreviation& a : kSplitAbbreviations) {
                // "z. B." gives "zum Beispiel" and takes the second word. The second word's clause
                // marks follow, and sentenceEnd looks two words on.
                if (a.lang == lang_ && after.empty() && word == a.first && second == a.second)
                    return take(k + 1, std::string(a.said) +
                                           (secondAfter.empty() ? sentenceEnd(words_, k + 2) : "") +
                                           secondAfter);
            }
        }
        return std::nullopt;
    }

    // True when word `k` is the first of its sentence, whose capital says nothing.
    bool beginsSentence(size_t k) const {
        // True for the line's first word, or when the word before ends in . ! or ?. wordsOf gives
        // no empty word, so back() always has a character.
        if (k == 0) return true;
        const std::string_view before = words_[k - 1];
        return before.back() == '.' || before.back() == '!' || before.back() == '?';
    }

    // The word after one takes nothing of its own: it is said with it.
    std::string take(size_t next, std::string said) {
        // The taken word's slot is emptied, so joining skips it and read() does not say it again.
        done_[next] = true;
        said_[next] = "";
        return said;
    }

    // Views into the line given to SpokenWordsOf.
    std::vector<std::string_view> words_;
    Lang lang_;
    std::vector<std::string> said_;
    std::vector<bool> done_;  // said with the word before
};

// Only spaces and tabs separate words. Runs of them collapse, and leading or trailing blanks give
// no empty word.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

}  // namespace

bool HasSpokenForms(const std::string& language) {
    return langOf(language) != Lang::kOther;
}

// Gives one entry per written word, in order, for every language. For kOther the said form is the
// written word.
std::vector<SpokenWord> SpokenWordsOf(std::string_view line, const std::string& language) {
    const std::vector<std::string_view> words = wordsOf(line);
    std::vector<SpokenWord> spoken;
    const Lang lang = langOf(language);
    if (lang == Lang::kOther) {
        for (std::string_view w : words) spoken.push_back({std::string(w), std::string(w)});
        return spoken;
    }
    // Words taken by the word before come back with an empty said form.
    const std::vector<std::string> said = Reader(words, lang).read();
    for (size_t k = 0; k < words.size(); ++k) spoken.push_back({std::string(words[k]), said[k]});
    return spoken;
}

// Joins the non-empty said forms with single spaces, so tabs and runs of blanks become one space.
// For kOther the line comes back exactly as given, tabs included.
std::string SpokenForms(std::string_view line, const std::string& language) {
    if (!HasSpokenForms(language)) return std::string(line);
    std::string said;
    for (const SpokenWord& word : SpokenWordsOf(line, language)) {
        if (word.said.empty()) continue;
        said += (said.empty() ? "" : " ") + word.said;
    }
    return said;
}

}  // namespace quillon
