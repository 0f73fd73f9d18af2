#pragma once

#include <QVector>

// What a transponder scene saves and restores of the collection page: its bands, bit width and
// attenuation. The scene manager reads and writes them through this face, so the settings pages
// need not include the collection page; the shell hands the page over.
class SceneValues
{
public:
    // Each output pointer may be null.
    virtual void getSceneConfig(QVector<quint32>* bands, int* bitWidth, int* attenuation) = 0;
    virtual void applySceneConfig(const QVector<quint32>& bands, int bitWidth, int attenuation) = 0;

protected:
    ~SceneValues() = default;
};
