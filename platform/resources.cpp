#include "platform/resources.h"

namespace {

const ResourceSet& EmptySet() {
    static const ResourceSet empty;
    return empty;
}

const ResourceSet*& Installed() {
    static const ResourceSet* installed = &EmptySet();
    return installed;
}

template <class Map>
typename Map::mapped_type Lookup(const Map& map, unsigned id) {
    const auto it = map.find(id);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

std::string ResourceSet::String(unsigned id) const { return Lookup(strings, id); }

const std::vector<MenuItemResource>* ResourceSet::Menu(unsigned id) const {
    const auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

std::vector<AcceleratorResource> ResourceSet::Accelerators(unsigned id) const {
    return Lookup(accelerators, id);
}

QIcon ResourceSet::Icon(unsigned id) const { return Lookup(icons, id); }

QPixmap ResourceSet::ToolbarBitmap(unsigned id) const { return Lookup(toolbar_bitmaps, id); }

const ResourceSet& AfxGetResources() { return *Installed(); }

void AfxSetResources(const ResourceSet* resources) {
    Installed() = resources ? resources : &EmptySet();
}

std::string AfxLoadString(unsigned id) { return AfxGetResources().String(id); }
