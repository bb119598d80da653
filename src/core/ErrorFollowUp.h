#pragma once

#include <exception>
#include <functional>

class QWidget;

// What follows an error the program's handler has shown: the layer that knows the error's kind
// may offer a way on (a connection whose session the server ended is offered a reconnect).
// Empty: nothing follows.
using TErrorFollowUp = std::function<void(QWidget *owner, const std::exception &error)>;
TErrorFollowUp &ErrorFollowUp();
