.pragma library

// A system's colour as text on the light panels of the receiver views: a light one (the 518's
// B3I light blue) is darkened until it reads; on a marker of a light colour the number is black.
function isLight(c) {
    var k = Qt.darker(c, 1.0);
    return 0.299 * k.r + 0.587 * k.g + 0.114 * k.b > 0.6;
}

function ink(c) {
    return isLight(c) ? Qt.darker(c, 2.5) : c;
}
