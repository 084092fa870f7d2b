#pragma once
// A group of consecutive rows sharing a break value: the value of a field or
// of an expression over the current row. Its header prints before its first
// row, its footer after its last (also for a group of one row).
//
// newPage: each group after the first starts on a new page.
// keepTogether: a group that does not fit in what is left of the page, but
// fits on a page of its own, starts on the next page.
//
// repeatHeader: the header prints again at the top of every further page the
// group runs onto, under the page header, outer groups first. The repeated
// copy is the first one as it printed (its events do not run again), with a
// text added to one of its elements (e.g. " (continuação)" after the value).
// A group that ends exactly at a page's end repeats nothing.
//
// The header's fields and events see the group's first row. The footer's
// fields print the group's last row; when its events run the cursor has
// already moved on to the next group's first row (that is how the break was
// found).

#include "romaneio/report/band.h"

#include <QVariant>
#include <functional>

namespace romaneio::report {

class DataCursor;

class Group
{
public:
    explicit Group(const QString &name);
    ~Group();
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    QString name() const { return m_name; }

    QString breakField() const { return m_breakField; }
    void setBreakField(const QString &field) { m_breakField = field; }
    // Overrides the break field when set.
    std::function<QVariant(const DataCursor &)> breakExpression;
    // When set, each group is an entry of the report's outline (the preview's
    // tree, the PDF's bookmarks) worded by this, called on the group's first
    // row; its depth counts the outer groups that are entries too.
    std::function<QString()> outlineCaption;

    bool newPage() const { return m_newPage; }
    void setNewPage(bool v) { m_newPage = v; }
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool v) { m_keepTogether = v; }
    bool repeatHeader() const { return m_repeatHeader; }
    void setRepeatHeader(bool v) { m_repeatHeader = v; }
    // What the repeated copy adds to the text of the header's element named
    // `element`.
    void setContinuedText(const QString &element, const QString &suffix)
    {
        m_continuedElement = element;
        m_continuedSuffix = suffix;
    }
    QString continuedElement() const { return m_continuedElement; }
    QString continuedSuffix() const { return m_continuedSuffix; }

    Band &header() { return m_header; }
    Band &footer() { return m_footer; }
    const Band &header() const { return m_header; }
    const Band &footer() const { return m_footer; }

private:
    QString m_name;
    QString m_breakField;
    bool m_newPage = false;
    bool m_keepTogether = false;
    bool m_repeatHeader = false;
    QString m_continuedElement;
    QString m_continuedSuffix;
    Band m_header;
    Band m_footer;
};

} // namespace romaneio::report
