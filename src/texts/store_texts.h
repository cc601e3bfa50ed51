#pragma once
// What the screens tell the player when progress is not being saved, in English and
// Croatian, following GUITekst::language like every other text.
class StoreTexts {
public:
    enum Id { Held, ReadOnly, NewerVersion, NotSaved, DiskFull, Count };
    static const char* get(Id id);
};
