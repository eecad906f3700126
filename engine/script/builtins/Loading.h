#pragma once

#include "engine/script/Machine.h"

// Loads scripts start that more than one class shares: the variables of
// loadVariables and LoadVars.
namespace engine::script::builtins {

// Sets each name=value pair of URL-encoded text ("a=1&b=two") on target,
// names and values unescaped ('+' is a space).
void decodeVariables(Machine& m, const Value& target, std::string_view text);

// loadVariables: the file's variables land on the clip a frame later
// (nothing at all when the file cannot be read), and the clip gets its
// data event.
void loadVariables(Machine& m, ClipRef clip, std::string_view url);

// Loads the movie at url into clip over the next frames; a loader (a
// MovieClipLoader) hears the events of the load, undefined none.
void loadMovie(Machine& m, const Value& loader, ClipRef clip, const Value& url);

// loadMovieNum and unloadMovieNum (an empty URL): the movie at url goes
// into level n, made when the file is found; a loader hears the events.
void loadMovieNum(Machine& m, const Value& loader, int level, const Value& url);

}  // namespace engine::script::builtins
