import QtQuick

// The catalogue page of every route but "account". For now only the face the
// shell uses: it reports cards to inspect and focused posters.
Item {
    id: page

    objectName: "browsePage"

    signal inspect(var media)
    signal posterFocused(string key)
}
