#pragma once

#include <QApplication>

#include <exception>

// The application object: an exception that reaches the event loop is shown, not fatal.
class TBrenvoApplication : public QApplication
{
    Q_OBJECT
public:
    TBrenvoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an error that reached the event loop: first every stay-on-top window becomes a normal
// window so that nothing covers the message.
void DisplayErrorMessage(QWidget *owner, const std::exception &error);
