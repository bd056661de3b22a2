// The word lists of the token pass, as unit codes built once from their text.
#include "engine/text/big5.h"
#include "engine/text/token_scope.h"

namespace {

// Words separated by blanks; "\n" stands alone for the separator entry.
WordList Split(std::u16string_view text) {
  // Each word is encoded once here; the order of the text is kept, and so are its duplicates.
  WordList list;
  std::size_t p = 0;
  while (p < text.size()) {
    // Runs of blanks, and blanks at either end, make no entries.
    if (text[p] == u' ') {
      ++p;
      continue;
    }
    // A newline gives an empty Word entry, whether or not blanks surround it. In kMeasureWords, "兩
    // \n 段" gives the entries 兩, an empty one and 段.
    if (text[p] == u'\n') {
      list.emplace_back();
      ++p;
      continue;
    }
    // A word ends at the next blank or newline, so a newline written straight after a word still
    // splits off as its own entry.
    const std::size_t end = text.find_first_of(u" \n", p);
    const std::size_t n = (end == std::u16string_view::npos ? text.size() : end) - p;
    list.push_back(WordOf(text.substr(p, n)));
    // p moves to the separator, which the next turn of the loop handles; at the end of the text it
    // moves to text.size() and the loop ends.
    p += n;
  }
  return list;
}

// The measure words in the order they are tried: a match stops at the first
// entry (the list keeps its duplicates).
constexpr std::u16string_view kMeasureWords =
    u"年 月 日 弄 號 流 兩 \n "
    u"段 cc c.c. 銀元 兙 兛 兞 兝 兡 兣 嗧 瓩 糎 手 角 直 則 度 載 面 "
    u"時 起 連 塊 萬 億 兆 人 路 道 樣 點 邊 流 多 八股 刀股 刀 萬分 點分 "
    u"分點 下子 下列 下次 下 丈 上下級 上片 上位 丸 千瓦 千萬 千赫 口兒 口 子兒 "
    u"寸 小時 小節 介 元 六腳 公尺見方 公丈 公勺 公寸 公分 公升 公尺 公引 公斗 "
    u"公斤 公石 公克 公里 公兩 公秉 公畝 公毫 公頃 公撮 公噸 公釐 公厘 分貝 分鐘 "
    u"分 匹 天 尺 巴掌 戶 手 支 斗 斤 方面 方 日元 日圓 月份 片兒 片 世紀 世 "
    u"付 他院 他處 他項 他種 代 冊 加侖 包 匝 仟克 卡路里 卡 方面 只 台 句 周 "
    u"市尺 市 平方公分 平方公尺 平方公里 平方英哩 打 本 瓦特 瓦 甲 疋 目 石 "
    u"立方公寸 立方公分 立方公尺 立方公里 立方英尺 立方厘米 立方米 伙 伏特 件 任 份 "
    u"光年 先令 列 吋 名 回合 回 地 夸特 夸爾 夸 安培 州 成 旬 朵 次 池 米尺 "
    u"米突 色 行 串 位元 位 克拉 克 呎 局 尾 床 把 批 束 村 步 汪 系列 系 角 "
    u"身 里拉 里 些 下子 具 刻鐘 刻 卷 味 周年 周波 周歲 周 坪 夜 季 宗 屆 帖 "
    u"房 所 招 拍 抱 服 枝 杯 板 枚 波 法拉第 法郎 法朗 泡 版 直 股 金鎊 長列 "
    u"長排 長條 門 便士 則 品脫 客 封 屋子 巷 度 指 星期 架 柄 派 盆 盅 省 科 "
    u"秒鐘 秒 紀 缸 美元 美分 美金 胎 英寸 英尺 英吋 英呎 英里 英哩 英畝 英磅 "
    u"英鎊 軍 重 面 頁 首 乘 倍 個 員 套 家子 家 席 師 座 扇 拳 捆 挺 時 根 "
    u"桌 格 株 海里 海哩 班 畝 盎司 盎斯 站 級 茶匙 記 起 院 陣子 陣 隻 馬力 "
    u"馬克 副 匙 區 圈 國 堆 堂 堵 宿 帶 張 捲兒 捲 捧 掛 排 斛 桿 桶 條 "
    u"毫安培 毫居里 毫分 毫升 毫巴 毫米 毫克 毫 瓶 畦 盒子 盒 眼 票 粒 紮 組 "
    u"莫耳 處 袋 這樣 通 連 部分 部份 部 章 頂 圍 場 壺 尊 幅 幀 掌 學分 期 "
    u"棟 棵 棍 款 焦耳 番 發 等 筆 筐 筒 絲 腔 街 軸 週年 週 鄉 開 間 隊 階 "
    u"集 項 圓 塊 微居里 微米 會兒 歲 盞 碗 萬分 萬里 節 綑 群 腳 葉 路 道 "
    u"達因 遍 頓 劃 團 夥 對 幕 截 撇 摺 槍 滴 滿腔 滿腹 種 窩 端 箇 綻 綸 "
    u"臺 銖 嘴 層 幢 撮 樣 樁 槽 樓 歐姆 盤 磅 碼 箱 篇 蓬 課 豎 趟 輛 輩子 "
    u"輩 輪 遭 鄰 劑 噸 學年 學期 橫 瓢 盧比 盧布 縣 艘 辨士 錠 錢 頭陣 餐陣 "
    u"幫 檔子 檔 營 燭光 簇 簍 縷 聲 聯 臉 鍋 闋 顆 點兒 點鐘 點 叢 鎊 鎮 闕 "
    u"雙座 雙 題 壟 瓣 邊 關 類 籃 齣 欄 響 彎 攤 灘 疊 籠 聽 襲 罐 廳 籮筐 "
    u"籮 抔 坨 厘米 厘 炷 陔 庹 椗 衖 綹 噚 歐元 勝 敗 球 字 哩 館 泰銖 港幣 ";

}  // namespace

// The UTF-16 text is encoded to Big5 and then split into unit codes, the same codes that units
// carry.
Word WordOf(std::u16string_view text) { return big5::CodesOf(big5::Encode(text)); }

std::uint16_t CodeOf(std::u16string_view character) {
  const Word w = WordOf(character);
  // 0 stands for an empty text or one whose encoding gives no code.
  return w.empty() ? 0 : w.front();
}

// Each list is a function-local static, so it is split once, on first use, and every later call
// answers the same list.
const WordList& EraWords() {
  static const WordList list = Split(u"西元 西元前 公元 紀元 公元前 紀元前 民國 民前");
  return list;
}

const WordList& EraAbbreviations() {
  static const WordList list = Split(u"AD A.D. ad a.d. BC B.C. bc b.c.");
  return list;
}

const WordList& DayHalfAbbreviations() {
  static const WordList list = Split(u"AM A.M. am a.m. PM P.M. pm p.m.");
  return list;
}

const WordList& TimeContextWords() {
  static const WordList list = Split(
      u"上午 下午 凌晨 早上 早晨 半夜 清晨 明早 明午 明晚 昨晚 明天 昨天 後天 前天 今天 晚上 傍晚 中午 "
      u"時間 時刻 今早 今晚 昨日 今日 明日 清早 大早 深夜");
  return list;
}

const WordList& RatioContextWords() {
  static const WordList list = Split(u"比數 比例 的比 比是 比為");
  return list;
}

// MeasureWords keeps kMeasureWords' order and its empty separator entry, because matching stops at
// the first entry that fits.
const WordList& MeasureWords() {
  static const WordList list = Split(kMeasureWords);
  return list;
}
