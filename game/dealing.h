#pragma once
// The beginning and end of every piece's life: dealing it at the top of the
// Well and writing it into the Well when it has come to rest.

#include "console/random.h"
#include "game/catalogue.h"
#include "game/game.h"
#include "game/step.h"

namespace trelk {

// A piece number drawn until a selected one comes up, every number of the
// catalogue being equally likely on each draw. A selection with nothing in
// it (only a hand-edited file can hold one) would never end the draw, so the
// default selection is dealt from instead.
int drawPieceNumber(RandomSource& random, const PieceSelection& selection);

// A colour from 1 to 15, never black.
float drawPieceColour(RandomSource& random);

// The next piece in the preview box and at the top of the Well; the fall
// test comes next, before any key is read.
GameStep dealPiece(Game& game);

// Draws the piece where it rests and writes its cubes into the empty Well
// cells it covers; the landing is settled next.
GameStep landPiece(Game& game);

}  // namespace trelk
