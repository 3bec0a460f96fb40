pragma Singleton
import QtQuick 2.15

// Fonts, colours and the control height of every QML page, scaled with the window.
QtObject {
    id: style
    readonly property real s: backend ? backend.scaleFactor : 1.0
    readonly property FontLoader openSansRegular: FontLoader { source: "qrc:/Fonts/OpenSans-Regular.ttf" }
    readonly property string family: openSansRegular.status === FontLoader.Ready ? openSansRegular.name : "Open Sans"

    readonly property QtObject font: QtObject {
        readonly property font small: Qt.font({ family: style.family, pixelSize: Math.ceil(9 * style.s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font normal: Qt.font({ family: style.family, pixelSize: Math.ceil(10 * style.s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font medium: Qt.font({ family: style.family, pixelSize: Math.ceil(11 * style.s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font mediumBold: Qt.font({ family: style.family, pixelSize: Math.ceil(11 * style.s), bold: true, hintingPreference: Font.PreferVerticalHinting })
        readonly property font large: Qt.font({ family: style.family, pixelSize: Math.ceil(18 * style.s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font normalAllCaps: Qt.font({ family: style.family, pixelSize: Math.ceil(10 * style.s), capitalization: Font.AllUppercase, hintingPreference: Font.PreferVerticalHinting })
    }
    readonly property QtObject color: QtObject {
        readonly property color highlight: "#188dfb"
    }
    readonly property QtObject border: QtObject {
        readonly property QtObject color: QtObject {
            readonly property color strong: "#000000"
            readonly property color dark: "#5A5A5A"
            readonly property color light: "#C2C4C5"
            readonly property color lighter: "#E9E9EA"
        }
    }
    readonly property QtObject text: QtObject {
        readonly property QtObject color: QtObject {
            readonly property color light: "#4A4D52"
            readonly property color placeholder: "#6c6c6c"
            readonly property color strong: "#696969"
            readonly property color strongest: "#000000"
        }
    }
    readonly property QtObject control: QtObject {
        readonly property real height: 24 * style.s
    }
}
