#pragma once
// The walk's files told to list observers (the web site), as the walk of a list told
// them: for each listed area area_files_begin, file for each file that the list lists,
// area_files_end once the area's record holds the list's counts. It follows one list:
// it stops when that list stops, and is delivered after it, area by area.
//
// `listing` is told of every listable file of the walk, `newer` of those that the
// library finds newer than the walk's second cut-off; both are told of every listed
// area, and the area's record then holds the first list's counts. Alone, it tells at once; on
// several readers it keeps each area's files (their values copied) until the area is
// delivered, on the calling thread.
#include <memory>
#include <string_view>

#include "lists/area_walk.h"
#include "lists/list_observer.h"

std::unique_ptr<WalkConsumer> make_observer_feed(ListObserver* listing, ListObserver* newer,
                                                 const WalkConsumer& follows, std::string_view no_desc);
