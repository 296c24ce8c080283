#pragma once
// The world maps' pictures are painted in the page the first time each is needed, by the same
// painter as tools/worldmapgen, instead of being downloaded (2.6 MB the page's budget has no
// room for). The rectangles they cover (`<name>.json`) travel with the page as usual.
namespace web {

// While the world map is open, makes sure its picture is in the page's asset folder.
void preparePicture();

}  // namespace web
