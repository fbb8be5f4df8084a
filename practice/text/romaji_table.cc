#include "practice/text/romaji_table.h"

#include <array>

namespace fg {
namespace {

// Gojūon first, then voiced and half-voiced kana, small kana, combined syllables, and the marks
// that an input method types from a plain ASCII key.
constexpr std::array kRows = std::to_array<RomajiRow>({
    {u"あ", u"a"},     {u"い", u"i"},     {u"う", u"u"},     {u"え", u"e"},     {u"お", u"o"},     {u"か", u"ka"},
    {u"き", u"ki"},    {u"く", u"ku"},    {u"け", u"ke"},    {u"こ", u"ko"},    {u"さ", u"sa"},    {u"し", u"shi"},
    {u"す", u"su"},    {u"せ", u"se"},    {u"そ", u"so"},    {u"た", u"ta"},    {u"ち", u"chi"},   {u"つ", u"tsu"},
    {u"て", u"te"},    {u"と", u"to"},    {u"な", u"na"},    {u"に", u"ni"},    {u"ぬ", u"nu"},    {u"ね", u"ne"},
    {u"の", u"no"},    {u"は", u"ha"},    {u"ひ", u"hi"},    {u"ふ", u"fu"},    {u"へ", u"he"},    {u"ほ", u"ho"},
    {u"ま", u"ma"},    {u"み", u"mi"},    {u"む", u"mu"},    {u"め", u"me"},    {u"も", u"mo"},    {u"や", u"ya"},
    {u"ゆ", u"yu"},    {u"よ", u"yo"},    {u"ら", u"ra"},    {u"り", u"ri"},    {u"る", u"ru"},    {u"れ", u"re"},
    {u"ろ", u"ro"},    {u"わ", u"wa"},    {u"を", u"wo"},    {u"ん", u"nn"},    {u"が", u"ga"},    {u"ぎ", u"gi"},
    {u"ぐ", u"gu"},    {u"げ", u"ge"},    {u"ご", u"go"},    {u"ざ", u"za"},    {u"じ", u"ji"},    {u"ず", u"zu"},
    {u"ぜ", u"ze"},    {u"ぞ", u"zo"},    {u"だ", u"da"},    {u"ぢ", u"di"},    {u"づ", u"du"},    {u"で", u"de"},
    {u"ど", u"do"},    {u"ば", u"ba"},    {u"び", u"bi"},    {u"ぶ", u"bu"},    {u"べ", u"be"},    {u"ぼ", u"bo"},
    {u"ぱ", u"pa"},    {u"ぴ", u"pi"},    {u"ぷ", u"pu"},    {u"ぺ", u"pe"},    {u"ぽ", u"po"},    {u"ぁ", u"xa"},
    {u"ぃ", u"xi"},    {u"ぅ", u"xu"},    {u"ぇ", u"xe"},    {u"ぉ", u"xo"},    {u"ゃ", u"xya"},   {u"ゅ", u"xyu"},
    {u"ょ", u"xyo"},   {u"ゎ", u"xwa"},   {u"ゕ", u"xka"},   {u"ゖ", u"xke"},   {u"ゔ", u"vu"},    {u"きゃ", u"kya"},
    {u"きゅ", u"kyu"}, {u"きょ", u"kyo"}, {u"しゃ", u"sha"}, {u"しゅ", u"shu"}, {u"しょ", u"sho"}, {u"しぇ", u"she"},
    {u"ちゃ", u"cha"}, {u"ちゅ", u"chu"}, {u"ちょ", u"cho"}, {u"ちぇ", u"che"}, {u"にゃ", u"nya"}, {u"にゅ", u"nyu"},
    {u"にょ", u"nyo"}, {u"ひゃ", u"hya"}, {u"ひゅ", u"hyu"}, {u"ひょ", u"hyo"}, {u"みゃ", u"mya"}, {u"みゅ", u"myu"},
    {u"みょ", u"myo"}, {u"りゃ", u"rya"}, {u"りゅ", u"ryu"}, {u"りょ", u"ryo"}, {u"ぎゃ", u"gya"}, {u"ぎゅ", u"gyu"},
    {u"ぎょ", u"gyo"}, {u"じゃ", u"ja"},  {u"じゅ", u"ju"},  {u"じょ", u"jo"},  {u"じぇ", u"je"},  {u"びゃ", u"bya"},
    {u"びゅ", u"byu"}, {u"びょ", u"byo"}, {u"ぴゃ", u"pya"}, {u"ぴゅ", u"pyu"}, {u"ぴょ", u"pyo"}, {u"てぃ", u"thi"},
    {u"でぃ", u"dhi"}, {u"ふぁ", u"fa"},  {u"ふぃ", u"fi"},  {u"ふぇ", u"fe"},  {u"ふぉ", u"fo"},  {u"うぃ", u"wi"},
    {u"うぇ", u"we"},  {u"いぇ", u"ye"},  {u"うぁ", u"wha"}, {u"うぉ", u"who"}, {u"くぁ", u"kwa"}, {u"くぃ", u"qi"},
    {u"くぇ", u"qe"},  {u"くぉ", u"qo"},  {u"ぐぁ", u"gwa"}, {u"つぁ", u"tsa"}, {u"つぃ", u"tsi"}, {u"つぇ", u"tse"},
    {u"つぉ", u"tso"}, {u"とぅ", u"twu"}, {u"どぅ", u"dwu"}, {u"てゅ", u"thu"}, {u"でゅ", u"dhu"}, {u"ふゅ", u"fyu"},
    {u"ゔぁ", u"va"},  {u"ゔぃ", u"vi"},  {u"ゔぇ", u"ve"},  {u"ゔぉ", u"vo"},  {u"ぢゃ", u"dya"}, {u"ぢゅ", u"dyu"},
    {u"ぢょ", u"dyo"}, {u"ー", u"-"},     {u"、", u","},     {u"。", u"."},     {u"・", u"/"},     {u"「", u"["},
    {u"」", u"]"},     {u"！", u"!"},     {u"？", u"?"},     {u"\u3000", u" "},
});

// The other spellings that input methods take for a row: Kunrei-style syllables, the c and q forms
// (ca, ci, qu), yi and wu, l forms of the
// small kana, っ written out, and the ways to type ん that do not depend on what follows it (a
// single n does, so the spelling rules add it). Combined syllables typed as their base kana and
// a small kana (kixyo) are not listed; the spelling rules build them from the rows.
constexpr std::array kAlternatives = std::to_array<RomajiAlternativeRow>({
    {u"shi", u"si"},  {u"chi", u"ti"},  {u"tsu", u"tu"},   {u"fu", u"hu"},    {u"ji", u"zi"},   {u"sha", u"sya"},
    {u"shu", u"syu"}, {u"sho", u"syo"}, {u"she", u"sye"},  {u"cha", u"tya"},  {u"chu", u"tyu"}, {u"cho", u"tyo"},
    {u"che", u"tye"}, {u"cha", u"cya"}, {u"chu", u"cyu"},  {u"cho", u"cyo"},  {u"ja", u"zya"},  {u"ju", u"zyu"},
    {u"jo", u"zyo"},  {u"ja", u"jya"},  {u"ju", u"jyu"},   {u"jo", u"jyo"},   {u"xtu", u"ltu"}, {u"xya", u"lya"},
    {u"xyu", u"lyu"}, {u"xyo", u"lyo"}, {u"xa", u"la"},    {u"xi", u"li"},    {u"xu", u"lu"},   {u"xe", u"le"},
    {u"xo", u"lo"},   {u"xwa", u"lwa"}, {u"xtu", u"xtsu"}, {u"xtu", u"ltsu"}, {u"xka", u"lka"}, {u"xke", u"lke"},
    {u"nn", u"xn"},   {u"nn", u"n'"},   {u"wi", u"whi"},   {u"we", u"whe"},   {u"kwa", u"qa"},  {u"je", u"jye"},
    {u"je", u"zye"},  {u"che", u"cye"},  {u"ka", u"ca"},    {u"shi", u"ci"},   {u"ku", u"cu"},   {u"ku", u"qu"},
    {u"se", u"ce"},   {u"ko", u"co"},   {u"i", u"yi"},     {u"u", u"wu"},     {u"u", u"whu"},
});

}  // namespace

std::span<const RomajiRow> RomajiRows() { return kRows; }

const std::map<std::u16string_view, std::u16string_view>& RomajiTable() {
  // A function-local static: its initialisation runs once even when threads race to it.
  static const std::map<std::u16string_view, std::u16string_view> table = [] {
    std::map<std::u16string_view, std::u16string_view> rows;
    for (const RomajiRow& row : kRows) rows.emplace(row.kana, row.romaji);
    return rows;
  }();
  return table;
}

std::optional<std::u16string_view> LookupRomaji(std::u16string_view kana) {
  const auto& table = RomajiTable();
  const auto found = table.find(kana);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

std::span<const RomajiAlternativeRow> RomajiAlternativeRows() { return kAlternatives; }

}  // namespace fg
