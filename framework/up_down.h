#pragma once
// The up-down control: two arrows beside a buddy edit. The arrows and the Up and Down keys in the buddy step
// the buddy's integer within the up-down's range; what the user types into the buddy is not limited by that
// range (the window's data exchange checks it).

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace framework {

class UpDown final : public QWidget
{
    Q_OBJECT

public:
    // The dynamic property that names the buddy by its control id, for forms.
    static constexpr const char* kBuddyIdProperty = "buddyId";

    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    QLineEdit* buddy();
    void setRange(int low, int high);
    int low() const { return m_low; }
    int high() const { return m_high; }
    // The buddy's integer; the low end of the range when the buddy holds no number.
    int position();
    // Sets the buddy's integer, kept within the range.
    void setPosition(int value);
    // One arrow press: up is +1.
    void step(int delta);
    // As tall as its buddy.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QPointer<QLineEdit> m_buddy;
    int m_low = 0;
    int m_high = 100;
};

} // namespace framework
