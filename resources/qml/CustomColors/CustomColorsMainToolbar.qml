import QtQuick 2.15

// The background of the library's header.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#F1F1F2" }
        GradientStop { position: 1.0; color: "#EEEEF0" }
    }
}
