pragma Singleton
import QtQuick 2.15
import Controls 1.0

// Fonts, colours and the control height of every QML page, scaled with the window.
QtObject {
    id: style
    // The hosting window, the context property "backend", by its type.
    readonly property QmlWindow host: backend // qmllint disable unqualified
    readonly property real s: style.host ? style.host.scaleFactor : 1.0
    readonly property FontLoader openSansRegular: FontLoader { source: "qrc:/Fonts/OpenSans-Regular.ttf" }
    readonly property string family: openSansRegular.status === FontLoader.Ready ? openSansRegular.name : "Open Sans"

    // Typed groups, so that tools see their members; the outer ids are out of their reach, so the
    // scale and family come in as properties.
    component Fonts: QtObject {
        property real s: 1
        property string family
        readonly property font small: Qt.font({ family: family, pixelSize: Math.ceil(9 * s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font normal: Qt.font({ family: family, pixelSize: Math.ceil(10 * s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font medium: Qt.font({ family: family, pixelSize: Math.ceil(11 * s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font mediumBold: Qt.font({ family: family, pixelSize: Math.ceil(11 * s), bold: true, hintingPreference: Font.PreferVerticalHinting })
        readonly property font large: Qt.font({ family: family, pixelSize: Math.ceil(18 * s), hintingPreference: Font.PreferVerticalHinting })
        readonly property font normalAllCaps: Qt.font({ family: family, pixelSize: Math.ceil(10 * s), capitalization: Font.AllUppercase, hintingPreference: Font.PreferVerticalHinting })
    }
    component Colors: QtObject {
        readonly property color highlight: "#188dfb"
    }
    component BorderColors: QtObject {
        readonly property color strong: "#000000"
        readonly property color dark: "#5A5A5A"
        readonly property color light: "#C2C4C5"
        readonly property color lighter: "#E9E9EA"
    }
    component Borders: QtObject {
        readonly property BorderColors color: BorderColors {}
    }
    component TextColors: QtObject {
        readonly property color light: "#4A4D52"
        readonly property color placeholder: "#6c6c6c"
        readonly property color strong: "#696969"
        readonly property color strongest: "#000000"
    }
    component Texts: QtObject {
        readonly property TextColors color: TextColors {}
    }
    component Control: QtObject {
        property real s: 1
        readonly property real height: 24 * s
    }

    readonly property Fonts font: Fonts { s: style.s; family: style.family }
    readonly property Colors color: Colors {}
    readonly property Borders border: Borders {}
    readonly property Texts text: Texts {}
    readonly property Control control: Control { s: style.s }
}
