/*
 * Breaks a tooltip text into lines with Qt's text layout in the tooltip font, then joins the lines
 * with newlines.
 */
#include "ui/widgets/wrapped_tool_tip.h"

#include <QStringList>
#include <QTextLayout>
#include <QToolTip>

namespace vm {

QString WrappedToolTip(const QString& text, int maxWidth) {
    QTextLayout layout(text, QToolTip::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        // Each line is cut from the original text and trimmed, so the spaces at a break neither
        // start nor end a line.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace vm
