/*
 * Runs the output-size dialog: a pop-up of the presets plus Custom, and width and height fields
 * that are checked as each edit ends. The event filter and the textEdited handler record which
 * field is being edited and the text to fall back to; p_endEditing checks the field with
 * HLSizeRules::sideOf, keeps a valid even side or restores the earlier text with an alert, and
 * switches the pop-up to Custom. m_strAcceptedWidth and m_strAcceptedHeight hold the last accepted
 * text of each field. apply checks both fields again, selects the matching preset or Custom,
 * closes the dialog and reports the size.
 */
#include "SourceHL/Windows/HLSizeWndCtrl.h"

#include "SourceHL/Windows/HLDialogFrame.h"
#include "SourceHL/Windows/HLSizeRules.h"
#include "widgets/HLAlert.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

HLSizeWndCtrl::HLSizeWndCtrl(QObject *parent) : QObject(parent)
{
}

HLSizeWndCtrl::~HLSizeWndCtrl()
{
    delete m_window;
}

QDialog *HLSizeWndCtrl::window()
{
    if (!m_window)
        p_loadWindow();
    return m_window;
}

int HLSizeWndCtrl::customIndex() const
{
    // Custom is the entry right after the nine presets, so its index equals the preset count, 9.
    return int(HLSizeRules::presets().size());
}

void HLSizeWndCtrl::p_loadWindow()
{
    const HLDialogFrame frame = hl_makeDialogFrame(tr("Output Size"));
    m_window = frame.window;
    QWidget *back = frame.back;
    QVBoxLayout *inner = frame.rows;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    m_ppBtnSize = new QComboBox(back);
    for (const HLSizeRules::Size &preset : HLSizeRules::presets())
        m_ppBtnSize->addItem(QStringLiteral("%1 × %2").arg(preset.width).arg(preset.height));
    m_ppBtnSize->addItem(tr("Custom"));
    grid->addWidget(new QLabel(tr("Size:"), back), 0, 0, Qt::AlignRight);
    grid->addWidget(m_ppBtnSize, 0, 1, 1, 4);
    m_edtWidth = new QLineEdit(back);
    m_edtHeight = new QLineEdit(back);
    for (QLineEdit *field : {m_edtWidth, m_edtHeight}) {
        field->setFixedWidth(70);
        field->setAlignment(Qt::AlignRight);
        // The filter records the field's text on focus-in as the value to restore if the edit is
        // rejected.
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, [this, field] { p_endEditing(field); });
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            if (m_editing != field) { // an edit that began without focus (typed by a test)
                m_editing = field;
                // Falls back to the accepted text, not the field's current text, which already
                // holds the typed change.
                m_strTempStringValue = field == m_edtWidth ? m_strAcceptedWidth : m_strAcceptedHeight;
            }
        });
    }
    grid->addWidget(new QLabel(tr("Width:"), back), 1, 0, Qt::AlignRight);
    grid->addWidget(m_edtWidth, 1, 1);
    grid->addWidget(new QLabel(tr("Height:"), back), 1, 2, Qt::AlignRight);
    grid->addWidget(m_edtHeight, 1, 3);
    grid->addWidget(new QLabel(tr("pixels"), back), 1, 4);
    auto *evenNote = new QLabel(tr("Odd sides are rounded down to even, as the encoder needs."), back);
    evenNote->setObjectName(QStringLiteral("evenNote"));
    grid->addWidget(evenNote, 2, 1, 1, 4);
    inner->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), back);
    auto *apply = new QPushButton(tr("Apply"), back);
    // Return ends a field's editing; it does not also apply.
    for (QPushButton *button : {cancel, apply})
        button->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    inner->addLayout(buttons);
    // activated fires only on a user choice, so the index changes made by open, apply and
    // p_endEditing do not refill the fields.
    connect(m_ppBtnSize, &QComboBox::activated, this, &HLSizeWndCtrl::size);
    connect(cancel, &QPushButton::clicked, this, &HLSizeWndCtrl::cancel);
    connect(apply, &QPushButton::clicked, this, &HLSizeWndCtrl::apply);
}

bool HLSizeWndCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_edtWidth || watched == m_edtHeight)) {
        auto *field = static_cast<QLineEdit *>(watched);
        m_editing = field;
        m_strTempStringValue = field->text();
    }
    // The filter only observes; the focus event still reaches the field.
    return QObject::eventFilter(watched, event);
}

void HLSizeWndCtrl::open(QSizeF size)
{
    window();
    // Clearing the edit state keeps an edit left over from an earlier opening from being checked
    // or restored.
    m_editing = nullptr;
    m_strTempStringValue.clear();
    p_updateUITextField(size);
    p_updateUIPopupButton(size);
    m_window->adjustSize();
    m_window->show();
}

void HLSizeWndCtrl::editSize(QSizeF size)
{
    open(size);
    m_window->exec();
}

void HLSizeWndCtrl::p_updateUITextField(QSizeF size)
{
    // The fields show the side the encoder will write: a size of 1281.6 × 721 is cast to 1281 ×
    // 721 and shown as 1280 × 720.
    m_edtWidth->setText(QString::number(HLSizeRules::writtenSide(qint64(size.width()))));
    m_edtHeight->setText(QString::number(HLSizeRules::writtenSide(qint64(size.height()))));
    m_strAcceptedWidth = m_edtWidth->text();
    m_strAcceptedHeight = m_edtHeight->text();
}

void HLSizeWndCtrl::p_updateUIPopupButton(QSizeF size)
{
    const auto index = HLSizeRules::presetIndexOf(size.width(), size.height());
    // Without an exact preset match, for instance 1281 × 721, the pop-up shows Custom.
    m_ppBtnSize->setCurrentIndex(index ? int(*index) : customIndex());
}

void HLSizeWndCtrl::size(int index)
{
    // Custom, or −1 when nothing is chosen, leaves the fields as they are.
    if (index < 0 || index >= customIndex())
        return;
    const HLSizeRules::Size preset = HLSizeRules::presets()[size_t(index)];
    p_updateUITextField(QSizeF(double(preset.width), double(preset.height)));
}

bool HLSizeWndCtrl::p_endEditing(QLineEdit *field)
{
    // editingFinished can fire more than once for one edit (Return, then focus loss); only the
    // first finds the field recorded, and later ones return true at once.
    if (m_editing != field)
        return true;
    const QString before = m_strTempStringValue;
    // Cleared before any alert runs, so a repeated editingFinished for this field while the alert
    // is open does nothing.
    m_editing = nullptr;
    m_strTempStringValue.clear();
    const HLSizeRules::Side side = HLSizeRules::sideOf(field->text().toStdString());
    // Any finished edit shows Custom, even when the value equals a preset; apply selects the
    // preset again if the size matches one.
    m_ppBtnSize->setCurrentIndex(customIndex());
    QString &accepted = field == m_edtWidth ? m_strAcceptedWidth : m_strAcceptedHeight;
    if (side.verdict == HLSizeRules::Verdict::Valid) {
        // Writes back the parsed even side: "641.7" reads as 641 and is shown as "640".
        field->setText(QString::number(side.value));
        accepted = field->text();
        return true;
    }
    // Rejected text reverts to the text held when the edit began, and that text becomes the
    // accepted one.
    field->setText(before);
    accepted = before;
    if (side.verdict == HLSizeRules::Verdict::Invalid)
        p_alert(QStringLiteral("The value is invalid, please provide a valid value."));
    else
        p_alert(QStringLiteral("The value is too %1.")
                    .arg(side.verdict == HLSizeRules::Verdict::TooSmall ? QStringLiteral("small") : QStringLiteral("large")));
    return false;
}

void HLSizeWndCtrl::apply()
{
    // An editing still under way ends here, and neither side goes out unchecked.
    if (m_editing && !p_endEditing(m_editing))
        return;
    // Each field is checked again as if it had just been edited, with its accepted text as the
    // fallback; valid text is only normalized.
    for (QLineEdit *field : {m_edtWidth, m_edtHeight}) {
        m_editing = field;
        m_strTempStringValue = field == m_edtWidth ? m_strAcceptedWidth : m_strAcceptedHeight;
        if (!p_endEditing(field))
            return;
    }
    // Both fields passed the check, so sideOf's value is each final even side.
    const QSizeF chosen(double(HLSizeRules::sideOf(m_edtWidth->text().toStdString()).value),
                        double(HLSizeRules::sideOf(m_edtHeight->text().toStdString()).value));
    // p_endEditing left Custom showing, so the pop-up is set again from the checked size, for
    // example back to 1280 × 720.
    p_updateUIPopupButton(chosen);
    m_window->done(QDialog::Accepted);
    // The feedback runs only after the dialog has closed as accepted.
    if (m_blkFeedback)
        m_blkFeedback(chosen);
}

void HLSizeWndCtrl::cancel()
{
    m_window->done(QDialog::Rejected);
}

void HLSizeWndCtrl::p_alert(const QString &text)
{
    HLAlert alert(QMessageBox::Warning, QStringLiteral("Oops!"), QStringLiteral("Oops!"), QMessageBox::Ok);
    // Application modal, so the alert blocks the dialog and the rest of the application until
    // dismissed.
    alert.setWindowModality(Qt::ApplicationModal);
    alert.setInformation(text);
    alert.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 260px; }")); // the reason on one line
    alert.exec();
}
