import QtQuick

// Text of the player's screen: its font and colour, and always plain text,
// because titles and track names come from outside.
Text {
    color: "#f9f6f3"
    font.family: "Segoe UI"
    font.pixelSize: 13
    textFormat: Text.PlainText
}
