// Pinyin codes of customer and product names: search codes (initials) and full pinyin, as the
// imports and the regeneration of all codes compute them for every row.
#include "base/Pinyin.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace vorda;

namespace {

// Deterministic names of 2 to 12 characters: half customers (place + trade name + business +
// legal form, or a person's name), half products (material + item + size).
class NameSource {
public:
    // Builds `count` names from one seeded generator, so every run yields the same list in the
    // same order; even indices get customer names and odd ones product names, so the 100,000 names
    // split evenly.
    std::vector<QString> make(int count)
    {
        std::vector<QString> names;
        names.reserve(count);
        for (int i = 0; i < count; ++i) {
            QString name = (i % 2) ? product() : customer();
            // Names over 12 characters are cut to keep the 2-to-12 bound the class promises.
            if (name.size() > 12)
                name.truncate(12);
            names.push_back(name);
        }
        return names;
    }

private:
    std::uint32_t state = 20240601u;
    // One linear congruential step; the multiply and add wrap modulo 2^32 through the unsigned
    // type. The low 8 bits are dropped because an LCG's low bits repeat with short periods, which
    // would skew the `% size` choices in pick.
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Returns a reference into the list; the lists are function-local statics, so it stays valid
    // after the call.
    const QString &pick(const QStringList &list) { return list.at(next() % list.size()); }

    // SkipEmptyParts keeps the trailing space of each literal piece from adding an empty word.
    static QStringList words(const char *utf8)
    {
        return QString::fromUtf8(utf8).split(' ', Qt::SkipEmptyParts);
    }

    QString customer()
    {
        // The word lists are built on the first call only and reused for every later name.
        static const QStringList surnames =
            words("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 "
                  "郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 "
                  "余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 "
                  "石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 "
                  "龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 向 汤");
        static const QStringList given =
            words("伟 芳 娜 秀英 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 "
                  "秀兰 霞 平 刚 桂英 建华 文 华 金凤 志强 玉兰 海燕 晓东 "
                  "俊杰 子涵 浩然 雨萱 琥珀 亍 瑷 璇 鑫 馨 婧 怡 妍");
        static const QStringList places =
            words("北京 上海 广州 深圳 天津 重庆 杭州 南京 苏州 成都 武汉 "
                  "西安 长沙 郑州 济南 青岛 厦门 福州 合肥 南昌 昆明 贵阳 "
                  "南宁 沈阳 大连 长春 温州 宁波 佛山 东莞 义乌 无锡");
        static const QStringList trade =
            words("衡舟 恒达 鑫源 华盛 永泰 宏图 金辉 瑞丰 顺发 新世纪 东方 "
                  "隆兴 聚福 众诚 嘉禾 天成 汇通 盛世 富康 晨光 中天 长城 "
                  "百川 锦绣 德胜 安泰");
        static const QStringList business =
            words("五金 建材 电子 商贸 贸易 机电 化工 塑料 服饰 食品 家具 "
                  "物流 科技 印刷 包装 汽配 水暖 灯饰 陶瓷 纺织");
        static const QStringList forms =
            words("有限公司 商行 经营部 门市 厂 店 批发部 工作室 贸易部 分公司");
        // Each call consumes generator state, so the shape chosen depends on every earlier draw.
        switch (next() % 4) {
        case 0: // a person
            return pick(surnames) + pick(given);
        case 1:
            return pick(places) + pick(trade) + pick(business) + pick(forms);
        case 2:
            return pick(trade) + pick(business) + pick(forms);
        default:
            return pick(places) + pick(surnames) + QString::fromUtf8("记") + pick(business);
        }
    }

    QString product()
    {
        static const QStringList material =
            words("不锈钢 铜 铝合金 镀锌 塑料 PVC 碳钢 尼龙 橡胶 实木 玻璃 "
                  "陶瓷 纯棉 加厚 304 316");
        static const QStringList item =
            words("螺丝 螺母 垫片 膨胀管 合页 拉手 门锁 水管 弯头 三通 阀门 "
                  "龙头 电线 开关 插座 灯泡 胶带 纸箱 托盘 手套 扳手 钳子 "
                  "钻头 砂轮 油漆 胶水 茄子 白菜 大米 食用油");
        static const QStringList sizes =
            words("M6 M8×30 DN20 Φ25 4分 6分 1寸 2.5平方 10A 大号 小号 "
                  "加长 白色 黑色 A型 Ⅱ型 ①号");
        switch (next() % 3) {
        case 0:
            return pick(item);
        case 1:
            return pick(material) + pick(item);
        default:
            return pick(material) + pick(item) + pick(sizes);
        }
    }
};

const std::vector<QString> &names()
{
    // Generated once per process and shared by both benchmarks, so they time exactly the same
    // names.
    static const std::vector<QString> list = NameSource().make(100000);
    return list;
}

void BM_SearchCode(benchmark::State &state)
{
    const auto &list = names();
    GetPYIndexStr(list.front()); // the per-character table is built on first use
    // Because the warm-up call ran first, each timed pass measures only the lookups.
    for (auto _ : state) {
        for (const QString &name : list)
            benchmark::DoNotOptimize(GetPYIndexStr(name));
    }
    // Items are the names handled, iterations × 100,000, so the report shows a rate per name.
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(BM_SearchCode)->Unit(benchmark::kMillisecond);

void BM_FullPinyin(benchmark::State &state)
{
    const auto &list = names();
    // The argument is the flags value, so the benchmark runs once with PinyinSyllables and once
    // with 0.
    const int flags = int(state.range(0));
    for (auto _ : state) {
        for (const QString &name : list)
            benchmark::DoNotOptimize(GetFullPinyin(name, flags, 255));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}
BENCHMARK(BM_FullPinyin)->Arg(PinyinSyllables)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
