#pragma once
// Told which object the user clicked in a drawing window that was asked to
// let the user pick one (the report editor's "Obj Info." button).

class CVQShape;

class IShapeSelectedNotify {
public:
    virtual void OnShapeSelected(CVQShape* shape) = 0;

protected:
    ~IShapeSelectedNotify() = default;
};
