#pragma once
// A band: a horizontal strip of elements printed at one moment of the run
// (each page's top or bottom, each row, each group break). Its height is in
// millimetres; with stretch on, the band grows by as much as its stretching
// memos need.
//
// BeforePrint runs once per occurrence, before the band's content is read;
// setting Visible to false there suppresses that occurrence, which then takes
// no space (and has no AfterPrint). AfterPrint runs once per printed
// occurrence, after its content was taken.

#include "romaneio/report/element.h"

#include <functional>
#include <memory>
#include <vector>

namespace romaneio::report {

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band
{
public:
    Band(BandKind kind, const QString &name);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandKind kind() const { return m_kind; }
    QString name() const { return m_name; }

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool s) { m_stretch = s; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    std::function<void()> beforePrint;
    std::function<void()> afterPrint;

    // Adds an element; the band owns it.
    template <typename T, typename... Args>
    T *add(Args &&...args)
    {
        auto e = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = e.get();
        m_elements.push_back(std::move(e));
        return raw;
    }
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    Element *findElement(const QString &name) const;

    // Shorthands for the common elements; geometry in mm.
    Label *addLabel(const QString &name, const QString &caption, double left, double top, double width,
                    double height = 4.5, Align align = Align::Left);
    DBText *addField(const QString &name, const QString &field, const QString &format, double left,
                     double top, double width, double height = 4.5, Align align = Align::Left);
    Line *addLine(const QString &name, double left, double top, double width);

private:
    BandKind m_kind;
    QString m_name;
    double m_height = 0;
    bool m_stretch = false;
    bool m_visible = true;
    int m_tag = 0;
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace romaneio::report
