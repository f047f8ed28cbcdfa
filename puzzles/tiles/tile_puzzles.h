#pragma once
// The tile puzzles' classes, installed into the level-object factory by type
// id. Static libraries keep no self-registering tables: the program, the
// sample-data builder, the tests and the fuzz harnesses call this.

namespace QX20 {

void RegisterTilePuzzles();

} // namespace QX20
