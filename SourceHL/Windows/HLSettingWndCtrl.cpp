/*
 * Builds the settings dialog the first time it is needed and lets the owner edit two values: the
 * photos-per-item mode and the music type. open fills the mode list from HLSettingRules for the
 * given mode and selects both current titles; editMode does the same and then runs the dialog
 * modally. Apply turns the selected titles back into values through HLSettingRules, closes the
 * dialog as accepted and hands both values to the feedback block; Cancel only rejects. The
 * controller deletes the dialog when it is destroyed.
 */
#include "SourceHL/Windows/HLSettingWndCtrl.h"

#include "SourceHL/Windows/HLDialogFrame.h"
#include "SourceHL/Windows/HLSettingRules.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HLSettingWndCtrl::HLSettingWndCtrl(QObject *parent) : QObject(parent)
{
}

HLSettingWndCtrl::~HLSettingWndCtrl()
{
    // Deleting a null pointer does nothing, so a dialog that was never loaded needs no check.
    delete m_window;
}

QDialog *HLSettingWndCtrl::window()
{
    // window() is the only place the dialog is built; every other method calls it first or runs
    // after it.
    if (!m_window)
        p_loadWindow();
    return m_window;
}

void HLSettingWndCtrl::p_loadWindow()
{
    const HLDialogFrame frame = hl_makeDialogFrame(tr("Settings"));
    m_window = frame.window;
    QWidget *back = frame.back;
    QVBoxLayout *inner = frame.rows;
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(12);
    m_ppBtnMode = new QComboBox(back);
    m_ppBtnType = new QComboBox(back);
    // The type list holds only the titles of types 0 and 1; open and apply move between types and
    // titles by these texts.
    m_ppBtnType->addItem(QString::fromStdString(HLSettingRules::titleOfType(0)));
    m_ppBtnType->addItem(QString::fromStdString(HLSettingRules::titleOfType(1)));
    m_ppBtnMode->setMinimumWidth(190);
    m_ppBtnType->setMinimumWidth(190);
    form->addRow(tr("Photos per slideshow item:"), m_ppBtnMode);
    form->addRow(tr("Music:"), m_ppBtnType);
    inner->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), back);
    m_btnApply = new QPushButton(tr("Apply"), back);
    m_btnApply->setDefault(true);
    cancel->setAutoDefault(false); // Return applies, even with Cancel focused
    buttons->addWidget(cancel);
    buttons->addWidget(m_btnApply);
    inner->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &HLSettingWndCtrl::cancel);
    connect(m_btnApply, &QPushButton::clicked, this, &HLSettingWndCtrl::apply);
}

void HLSettingWndCtrl::open(quint64 mode, qint64 type)
{
    // Builds the dialog on first use so the combo boxes exist before they are filled.
    window();
    // The project's own mode is an entry even where the list lacks it, so Apply keeps it.
    m_ppBtnMode->clear();
    for (const std::uint64_t each : HLSettingRules::modesShownFor(mode))
        m_ppBtnMode->addItem(QString::fromStdString(HLSettingRules::titleOfMode(each)));
    // Selection is by title: a title the list lacks leaves the current entry, which after the
    // refill is the first one added.
    m_ppBtnMode->setCurrentText(QString::fromStdString(HLSettingRules::titleOfMode(mode)));
    // Only types 0 and 1 have entries, so any other type leaves the previous selection in place.
    m_ppBtnType->setCurrentText(QString::fromStdString(HLSettingRules::titleOfType(type)));
    m_window->adjustSize();
    m_window->show();
}

void HLSettingWndCtrl::editMode(quint64 mode, qint64 type)
{
    open(mode, type);
    // The window is already shown by open; exec blocks until apply or cancel calls done.
    m_window->exec();
}

void HLSettingWndCtrl::apply()
{
    // Both values are read before done closes the dialog, and the feedback runs only after it has
    // closed.
    const quint64 mode = HLSettingRules::modeOfTitle(m_ppBtnMode->currentText().toStdString());
    const qint64 type = HLSettingRules::typeOfTitle(m_ppBtnType->currentText().toStdString());
    m_window->done(QDialog::Accepted);
    if (m_blkFeedback)
        m_blkFeedback(mode, type);
}

void HLSettingWndCtrl::cancel()
{
    m_window->done(QDialog::Rejected);
}
