#pragma once

#include <QColor>
#include <QPushButton>
#include <array>
#include <functional>
#include <optional>

namespace vm {

// A push button that shows a colour in its inner area. A click opens the
// colour dialog with that colour; OK there takes the chosen one. The button
// keeps its own 16 custom colours while it exists.
class CColorSelectButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kCustomColorCount = 16;
    using CustomColors = std::array<QColor, kCustomColorCount>;

    explicit CColorSelectButton(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    const CustomColors& CustomColorSet() const { return customColors_; }

    // Tests answer the colour dialog: while a hook is set, a click hands it
    // the current colour and the custom colours (which it may change) and
    // takes its answer; nothing means Cancel.
    using ColorDialogHook =
        std::function<std::optional<QColor>(const QColor& current, CustomColors& custom)>;
    static void SetColorDialogHook(ColorDialogHook hook);

signals:
    void ColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ChooseColor();
    std::optional<QColor> RunColorDialog();

    QColor color_{Qt::white};
    CustomColors customColors_;
};

}  // namespace vm
