#pragma once

#include "BaseViewController.h"
#include "KZButtonGroup.h"
#include "TextField.h"

#include <QPointer>

// "添加车友": a search form by user name (index 0) or plate number (index 1). A query of Chinese
// characters, Latin letters, digits and "_" only (checked as typed, not trimmed) opens the search
// results on this screen's own navigation controller.
class AddBuddyViewController : public BaseViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    explicit AddBuddyViewController(QObject *parent = nullptr);

    KZButtonGroup *btnGroup() const { return m_btnGroup; }
    TextField *key() const { return m_key; }
    Button *searchButton() const { return m_searchButton; }

    void viewDidLoad() override;
    void search();
    bool textFieldShouldReturn(TextField *textField) override;

private:
    QPointer<KZButtonGroup> m_btnGroup;
    QPointer<TextField> m_key;
    QPointer<Button> m_searchButton;
};
