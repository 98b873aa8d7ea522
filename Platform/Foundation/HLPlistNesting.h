#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Enters a container (and, given the key path, the key naming it) for the guard's life and
// leaves it however the scope ends, so a coder that throws keeps its place consistent.
template <class Container>
class HLPlistNesting
{
public:
    HLPlistNesting(std::vector<Container> &containers, Container container)
        : m_containers(containers)
    {
        m_containers.push_back(container);
    }

    HLPlistNesting(std::vector<Container> &containers, Container container, QStringList &path, const QString &key)
        : HLPlistNesting(containers, container)
    {
        path << key;
        m_path = &path;
    }

    ~HLPlistNesting()
    {
        m_containers.pop_back();
        if (m_path)
            m_path->removeLast();
    }

    HLPlistNesting(const HLPlistNesting &) = delete;
    HLPlistNesting &operator=(const HLPlistNesting &) = delete;

private:
    std::vector<Container> &m_containers;
    QStringList *m_path = nullptr;
};
