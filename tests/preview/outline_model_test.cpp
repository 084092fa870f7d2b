// The preview's outline tree over the report's flat list of entries: where
// each entry hangs, entries taken in as they come, and what each one shows.
#include "outline_model.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using romaneio::forms::detail::OutlineModel;
using romaneio::report::Outline;
using romaneio::report::OutlineEntry;

namespace {

// The tree as text: titles in order, each one's children in brackets.
QString shape(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex entry = model.index(row, 0, parent);
        EXPECT_EQ(model.parent(entry), parent);
        const QString children = shape(model, entry);
        parts << entry.data().toString() + (children.isEmpty() ? QString() : QLatin1Char('(') + children + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

// Entries a, b, c … at the given depths, on pages 1, 2, 3 …
Outline entriesAt(const std::vector<int> &levels)
{
    Outline outline;
    for (size_t i = 0; i < levels.size(); ++i)
        outline.push_back(OutlineEntry{QString(QChar(u'a' + int(i))), int(i) + 1, levels[i]});
    return outline;
}

struct ShapeCase
{
    const char *name;
    std::vector<int> levels;
    const char *tree;
};

const ShapeCase kShapes[] = {
    {"one level", {0, 0, 0}, "a b c"},
    {"nested, back up and down again", {0, 1, 2, 1, 0, 1}, "a(b(c) d) e(f)"},
    {"two levels below the one before hangs under it", {0, 2, 2}, "a(b c)"},
    {"a first entry below the top has nothing to hang under", {1, 0, 1}, "a b(c)"},
    {"a deep entry after a shallow one hangs under the shallow one", {0, 1, 2, 0, 2}, "a(b(c)) d(e)"},
};

} // namespace

TEST(OutlineModel, EachEntryHangsUnderTheLastOneAboveIt)
{
    for (const ShapeCase &c : kShapes) {
        SCOPED_TRACE(c.name);
        const Outline outline = entriesAt(c.levels);
        OutlineModel model([&]() -> const Outline & { return outline; });
        model.catchUp();
        EXPECT_EQ(shape(model), QString::fromLatin1(c.tree));
        EXPECT_EQ(model.entries(), int(c.levels.size()));
    }
}

// A run adds entries while the pages are made: taken in a few at a time the
// tree is the one taken in at once, and every insert is one a view can follow.
TEST(OutlineModel, TakesInEntriesAsTheReportAddsThem)
{
    const Outline whole = entriesAt({0, 1, 2, 2, 1, 0, 1, 2, 0});
    Outline growing;
    OutlineModel model([&]() -> const Outline & { return growing; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        inserted += last - first + 1;
    });
    for (size_t step : {1, 3, 3, 0, 2}) {
        for (size_t i = 0; i < step && growing.size() < whole.size(); ++i)
            growing.push_back(whole[growing.size()]);
        model.catchUp();
        EXPECT_EQ(model.entries(), int(growing.size()));
    }
    EXPECT_EQ(inserted, int(whole.size()));
    EXPECT_EQ(shape(model), QStringLiteral("a(b(c d) e) f(g(h)) i"));

    model.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.entries(), 0);
    growing = entriesAt({0});
    model.catchUp();
    EXPECT_EQ(shape(model), QStringLiteral("a")) << "a new run starts a new tree";
}

TEST(OutlineModel, AnEntryShowsItsTitleAndTakesToItsPage)
{
    Outline outline = entriesAt({0, 1});
    outline[1].title = QStringLiteral("LOTE 12 - Desossa");
    outline[1].page = 37;
    OutlineModel model([&]() -> const Outline & { return outline; });
    model.catchUp();
    const QModelIndex entry = model.index(0, 0, model.index(0, 0));
    EXPECT_EQ(entry.data().toString(), QStringLiteral("LOTE 12 - Desossa"));
    EXPECT_EQ(entry.data(OutlineModel::PageRole).toInt(), 37);
    EXPECT_EQ(entry.data(Qt::ToolTipRole).toString(), QStringLiteral("Página 37"));
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());

    // The report lets go of its entries when the window closes, before the
    // tree is reset: the tree answers nothing rather than reading past them.
    outline.clear();
    EXPECT_FALSE(entry.data().isValid());
    EXPECT_FALSE(entry.data(OutlineModel::PageRole).isValid());
}
