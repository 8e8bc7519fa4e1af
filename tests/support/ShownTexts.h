#pragma once
// The texts each edition shows the user, written out here instead of taken from the program's own
// constants, so that a wrong byte there shows; and the wall clock the tests set to pick the side
// the window comes in from.

#include <ctime>
#include <string>

namespace ShownTexts {

inline const std::string Title = "パッコパンチ";
inline const std::string DropText = "アイコン（実行ファイル）上に画像ファイルをドロップしてください。";
inline const std::string InfoQuestion = "インフォメーションを参照しますか？";
#ifdef PAKKORIN_REVERSE_EDITION
inline const std::string Caption = "裏パッコでパンチ！";
inline const std::string SavePrefix = "裏パッコパンチ ～ ";
inline const std::string SavedEnding = " の裏パッコパンチ形式で保存しました。";
inline const std::string EditionName = "reverse";
#else
inline const std::string Caption = "パッコでパンチ！";
inline const std::string SavePrefix = "パッコパンチ ～ ";
inline const std::string SavedEnding = " のパッコパンチ形式で保存しました。";
inline const std::string EditionName = "standard";
#endif

// 10:MM local time on 11 December 2026: the minute alone decides the entry side.
inline std::time_t AtMinute(int minute)
{
    std::tm t {};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 11;
    t.tm_hour = 10;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

} // namespace ShownTexts
