#pragma once
// Equips a car built by build_test_car for the player: the car controller with its four
// wheels, the wheel meshes (front ones on steering pivots), the brake and reverse lights, the
// engine sound looping from the start, the reverse beep, and the pivot the chase camera
// follows.
//
// Object names under the car: "CameraPivot"; "WheelPivotFL", "WheelPivotFR" with the meshes
// "WheelMeshFL", "WheelMeshFR" under them, and "WheelMeshRL", "WheelMeshRR"; "BrakeLights"
// with "BrakeLightLeft", "BrakeLightRight" and "ReverseLights" with "ReverseLightLeft",
// "ReverseLightRight" (switched on and off); "EngineSound" and "ReverseBeep".
namespace kb {

class CarController;
class GameObject;

CarController& equip_car(GameObject& car);

}  // namespace kb
